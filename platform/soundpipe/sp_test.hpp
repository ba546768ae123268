#pragma once
// Records a fixed number of samples and digests them: sp_test_compare computes the MD5 of the
// samples recorded so far (each as its 32-bit IEEE pattern, little-endian byte order, so the
// text is the same on every machine) into `md5` and tells whether it equals the given text.
// Samples beyond the store's size are ignored.
#include <cstdint>
#include <vector>

#include "platform/soundpipe/sp_base.hpp"

struct sp_test {
    std::uint32_t size = 0;
    std::uint32_t pos = 0;
    char md5[33] = {};
    std::vector<SPFLOAT> store;
};

int sp_test_create(sp_test** t, std::uint32_t bufsize);
int sp_test_destroy(sp_test** t);
int sp_test_add_sample(sp_test* t, SPFLOAT sample);
// SP_OK when the digest equals `md5` (compared as text), SP_NOT_OK otherwise.
int sp_test_compare(sp_test* t, const char* md5);
