/*
 * Passes the command line to analyseMain, whose result becomes the exit status.
 */
#include "cli/analyse.h"

int main(int argc, char** argv) { return kw::analyseMain(argc, argv); }
