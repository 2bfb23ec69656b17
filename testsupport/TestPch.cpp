// Compiles the test programs' precompiled header (see vlm_test_pch).
