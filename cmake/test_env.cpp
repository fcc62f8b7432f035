// Linked into every test program: the environment the tests expect, set before
// main runs unless the caller already chose otherwise. Tests never open real
// windows, and find the programs of this build through OV_TEST_BIN.
#include <cstdlib>

namespace {

const bool kEnvironmentSet = [] {
    setenv("OV_UI", "headless", 0);
    setenv("OV_TEST_BIN", OV_TEST_BIN_DIR, 0);
    return true;
}();

}  // namespace
