// Expression trees (and other objects) kept in blob fields: one object written
// by the binary writer (object referencing on, a 32768-byte buffer) under the
// name of its blob, optionally wrapped in a zlib stream (level 9, window bits
// 15), as the tax-period trees are stored.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {
class TObject;
class TStream;
}  // namespace rtl
class TkelLog;
class TkelExpressionTree;
class TkelRelationalSerializationReader;
class TkelRelationalSerializationWriter;

class TTreeBlob {
public:
    static constexpr int32_t BufferSize = 32768;
    // The largest tree a zlib blob may inflate to; a larger one is refused
    // (EReadError) before it fills the memory.
    static constexpr int64_t MaxInflatedSize = int64_t(64) << 20;

    // Writes Obj as the object Name of a binary document to Stream (at its
    // position); Compressed wraps the document in a zlib stream.
    static void Write(rtl::TStream* Stream, const std::string& Name, rtl::TObject* Obj, TkelLog* Log,
                      bool Compressed);
    // The tree stored under Name in Stream (read from its start); nil for an
    // empty stream or a document holding nil. The caller owns the creator's reference. A damaged document
    // or zlib stream raises EReadError, another object than a tree EInvalidCast.
    static TkelExpressionTree* Read(rtl::TStream* Stream, const std::string& Name, TkelLog* Log, bool Compressed);

    // The blob property Name of the object being written, holding Obj.
    static void WriteProperty(TkelRelationalSerializationWriter* Writer, const std::string& Name, rtl::TObject* Obj,
                              bool Compressed);
    // The tree of the blob property Name; nil for an empty blob. The caller
    // owns the creator's reference.
    static TkelExpressionTree* ReadProperty(TkelRelationalSerializationReader* Reader, const std::string& Name,
                                            bool Compressed);
    // The same, an empty blob giving a new empty tree called EmptyName.
    static TkelExpressionTree* ReadPropertyOrEmpty(TkelRelationalSerializationReader* Reader, const std::string& Name,
                                                   bool Compressed, const std::string& EmptyName);

    // The zlib stream (level 9) of Data, and its inflation (bounded by
    // MaxInflatedSize; EReadError for damaged or cut input).
    static std::string Deflate(const std::string& Data);
    static std::string Inflate(const std::string& Data);
};
