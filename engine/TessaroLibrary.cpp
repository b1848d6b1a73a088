// Anchor of the shared engine library; its code comes from the subsystem archives.
extern "C" const char* tessaroVersion() { return "0.1"; }
