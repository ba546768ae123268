#pragma once
// MD5 message digest (RFC 1321) as 32 lower-case hex characters.
#include <cstddef>
#include <string>

std::string sp_md5(const void* data, std::size_t length);
