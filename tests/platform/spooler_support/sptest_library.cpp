// A library for the loader tests: one entry with a known answer.
extern "C" __attribute__((visibility("default"))) int OvSpTestAnswer() {
    return 42;
}
