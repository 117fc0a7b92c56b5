// A library by the support-web library's name that lacks its export.
extern "C" __attribute__((visibility("default"))) int Web_ShowSomethingElse() { return 0; }
