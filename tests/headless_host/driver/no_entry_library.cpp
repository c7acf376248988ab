// A loadable library without the plug-in's entry point, for the loader tests.
extern "C" __attribute__((visibility("default"))) int NotTheEntryPoint() { return 7; }
