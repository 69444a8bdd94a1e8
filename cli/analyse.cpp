#include "cli/analyse.h"
namespace kw {
int analyseMain(int, char**) { return 2; }
}  // namespace kw
