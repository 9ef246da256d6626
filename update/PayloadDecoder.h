// Decodes payloads: the format is in PayloadFormat.h and docs/payload-format.md.
#pragma once

#include "Classes.h"
#include "PayloadFormat.h"

// A payload whose header or token stream is inconsistent. The decoder trusts
// nothing past the header: it stops with this error before any read or write
// would leave its buffers.
class EPayloadError : public Exception {
public:
    EPayloadError();
};

// Reads one payload from input and writes the bytes it stands for to output.
// Stream calls, in order: ReadBuffer of the header, ReadBuffer of PackedSize
// bytes, one WriteBuffer of kFlushBlock bytes per flush, one final WriteBuffer.
// Raises EReadError when the input is short, EWriteError when the output is,
// EPayloadError when the payload is damaged, and a plain std::bad_alloc, never
// EOutOfMemory, when its buffers cannot be had.
void DecodePayload(TStream& input, TStream& output);
