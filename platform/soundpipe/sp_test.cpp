/*
 * Stores samples up to a fixed count and compares the MD5 of their bytes with an expected text.
 */
#include "platform/soundpipe/sp_test.hpp"

#include <cstring>
#include <string>

#include "platform/soundpipe/sp_md5.hpp"

int sp_test_create(sp_test** t, std::uint32_t bufsize) {
    auto* test = new sp_test;
    test->size = bufsize;
    test->store.assign(bufsize, 0.0f);
    *t = test;
    return SP_OK;
}

int sp_test_destroy(sp_test** t) {
    if (!t || !*t) return SP_NOT_OK;
    delete *t;
    *t = nullptr;
    return SP_OK;
}

int sp_test_add_sample(sp_test* t, SPFLOAT sample) {
    if (t->pos >= t->size) return SP_NOT_OK;
    t->store[t->pos++] = sample;
    return SP_OK;
}

int sp_test_compare(sp_test* t, const char* md5) {
    std::string bytes(std::size_t(t->pos) * 4, '\0');
    for (std::uint32_t i = 0; i < t->pos; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &t->store[i], 4);
        // Shifts take the low byte first whatever the machine's own byte order.
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    std::string digest = sp_md5(bytes.data(), bytes.size());
    // 33 bytes are the 32 hex digits and the terminating zero.
    std::memcpy(t->md5, digest.c_str(), 33);
    // The digest is already stored here, so a null `md5` fails but still leaves it readable.
    return md5 && digest == md5 ? SP_OK : SP_NOT_OK;
}
