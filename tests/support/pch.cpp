// The translation unit that makes the test executables' precompiled header
// (tests/support/CMakeLists.txt); it has no code of its own.
