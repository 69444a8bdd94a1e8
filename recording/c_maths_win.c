/* The C library's exp, log, log10, log2 and pow for the Windows analyser's
   decoder libraries (libsoxr designs its filters with them, FFmpeg fills
   tables), in place of MinGW's: the core's own (base/third_party/musl), which give
   glibc's bits, so that the libraries compute what they compute on Linux. */
double kw_math_exp(double);
double kw_math_log(double);
double kw_math_log10(double);
double kw_math_log2(double);
double kw_math_pow(double, double);

double exp(double x) { return kw_math_exp(x); }
double log(double x) { return kw_math_log(x); }
double log10(double x) { return kw_math_log10(x); }
double log2(double x) { return kw_math_log2(x); }
double pow(double x, double y) { return kw_math_pow(x, y); }
