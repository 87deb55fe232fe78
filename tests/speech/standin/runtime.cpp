// Stands in for the engine's runtime library, which is loaded first.
extern "C" __attribute__((visibility("default"))) int standin_runtime() { return 1; }
