// A shared library in the plug-in folder that is no plug-in: none of the contract's exports.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 42; }
