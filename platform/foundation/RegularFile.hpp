#pragma once
// Opening a path that must name a regular file: readers of users' files go through here, so a
// folder, FIFO, device or socket is refused at once (never waited on) and named for what it is.
#include <cstdint>
#include <cstdio>
#include <string>

// A descriptor open for reading (links followed, close-on-exec) when `path` names a regular file;
// -1 otherwise, with the reason in `error`, worded to follow "… because " ("there is no such
// file", "it is a folder", "it is a FIFO", …), and in `errorNumber` the system's error (EISDIR
// for a folder, EINVAL for any other kind of file). `size` gets the length in bytes.
int BROpenRegularFileDescriptor(const char* path, std::string& error, std::int64_t* size = nullptr,
                                int* errorNumber = nullptr);
// The same as a stdio stream.
std::FILE* BROpenRegularFile(const char* path, std::string& error, std::int64_t* size = nullptr,
                             int* errorNumber = nullptr);
