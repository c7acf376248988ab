// A shared library that loads but exports no MainEntry.
extern "C" __attribute__((visibility("default"))) int tesselonNotAnEntryPoint() { return 0; }
