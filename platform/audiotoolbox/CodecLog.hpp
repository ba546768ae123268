#pragma once
// FFmpeg's messages (a damaged file makes many) go to the unified log as debug records of
// "io.brindle.platform" / "codecs" instead of stderr. Set up once for the process; every user of
// the codecs calls this before its first call into them.
void CodecLogRouteMessages();
