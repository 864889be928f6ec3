/*
 * Stores one object as a binary document in a stream or blob property, and reads expression trees
 * back from it, optionally through zlib. Write and Read go through TkelBinaryWriter and
 * TkelBinaryReader. For the compressed form, the whole document is first written to, or inflated
 * into, a memory stream, so the binary reader and writer only ever see plain bytes. The property
 * methods wrap Write and Read around a memory stream that the relational writer fills or the
 * relational reader takes as a blob.
 */
#include "un_TreeBlob.h"

#include "Handles.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelBinarySerialization.h"
#include "kelExpression.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <zlib.h>


namespace {

// Copies the whole stream from its start, whatever its current position, and leaves the position
// at the end.
std::string StreamBytes(rtl::TStream* Stream)
{
    Stream->SetPosition(0);
    std::string bytes(static_cast<size_t>(Stream->Size()), '\0');
    if (!bytes.empty())
        Stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// Lets go of what a reader handed over that nobody takes.
void Discard(rtl::TObject* Obj)
{
    if (!Obj)
        return;
    // Objects that are items are released through their reference; anything else is destroyed
    // outright.
    if (rtl::Query<IkelItem>(Obj))
        TObjectItemRelease(Obj);
    else
        rtl::Destroy(Obj);
}

}  // namespace

void TTreeBlob::Write(rtl::TStream* Stream, const std::string& Name, rtl::TObject* Obj, TkelLog* Log, bool Compressed)
{
    if (!Compressed) {
        rtl::Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(Stream, Log, true, BufferSize));
        writer->WriteObject(Name, Obj);
        writer->Flush();
        return;
    }
    // The document is first written uncompressed into memory by this same method, then deflated as
    // one block, so compression needs the whole document in memory.
    rtl::Owned<rtl::TMemoryStream> plain(rtl::New<rtl::TMemoryStream>());
    Write(plain.Get(), Name, Obj, Log, false);
    std::string packed = Deflate(StreamBytes(plain.Get()));
    Stream->WriteBuffer(packed.data(), static_cast<int64_t>(packed.size()));
}

TkelExpressionTree* TTreeBlob::Read(rtl::TStream* Stream, const std::string& Name, TkelLog* Log, bool Compressed)
{
    // An empty stream is read as no tree at all, before any reader is made, so an empty blob never
    // counts as damaged.
    if (Stream->Size() == 0)
        return nullptr;
    rtl::Owned<rtl::TMemoryStream> plain;
    if (Compressed) {
        std::string bytes = Inflate(StreamBytes(Stream));
        plain.Reset(rtl::New<rtl::TMemoryStream>());
        plain->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        // From here Stream points at the inflated copy, which plain keeps alive until the method
        // returns.
        Stream = plain.Get();
    }
    Stream->SetPosition(0);
    rtl::Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(Stream, Log, BufferSize));
    rtl::TObject* read = reader->ReadObject(Name);
    auto* tree = dynamic_cast<TkelExpressionTree*>(read);
    // A damaged document takes precedence over a wrong type; in both cases the object already read
    // is let go, so the caller never gets it.
    if (reader->HasErrors() || (read && !tree)) {
        Discard(read);
        if (reader->HasErrors())
            throw rtl::EReadError(rtl::Format("The stored tree %s cannot be read: the document is damaged", {Name}));
        throw rtl::EInvalidCast("Invalid typecast. TkelExpressionTree expected.");
    }
    // tree is nil here when the document holds nil.
    return tree;
}

void TTreeBlob::WriteProperty(TkelRelationalSerializationWriter* Writer, const std::string& Name, rtl::TObject* Obj,
                              bool Compressed)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Write(stream.Get(), Name, Obj, Writer->GetLog(), Compressed);
    // Write leaves the position at the end of the document; it is rewound so the blob is handed
    // over from its start.
    stream->SetPosition(0);
    Writer->WriteBlobProperty(Name, stream.Get());
}

TkelExpressionTree* TTreeBlob::ReadProperty(TkelRelationalSerializationReader* Reader, const std::string& Name,
                                            bool Compressed)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Reader->ReadBlobProperty(Name, stream.Get());
    return Read(stream.Get(), Name, Reader->GetLog(), Compressed);
}

TkelExpressionTree* TTreeBlob::ReadPropertyOrEmpty(TkelRelationalSerializationReader* Reader,
                                                   const std::string& Name, bool Compressed,
                                                   const std::string& EmptyName)
{
    TkelExpressionTree* tree = ReadProperty(Reader, Name, Compressed);
    // ReadProperty gives nil both for an empty blob and for a document holding nil, and both get
    // the new empty tree.
    return tree ? tree : rtl::New<TkelExpressionTree>(EmptyName);
}

std::string TTreeBlob::Deflate(const std::string& Data)
{
    // compressBound gives the largest size compress2 can produce, so the buffer is never too
    // small; it is cut down to the real size afterwards.
    uLongf size = compressBound(static_cast<uLong>(Data.size()));
    std::string packed(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
                       static_cast<uLong>(Data.size()), 9);
    if (rc != Z_OK)
        throw rtl::EWriteError("A stored tree cannot be compressed");
    packed.resize(size);
    return packed;
}

std::string TTreeBlob::Inflate(const std::string& Data)
{
    z_stream zs{};
    // Window bits 15 expects the zlib header and checksum that compress2 writes, not raw deflate
    // or gzip data.
    if (inflateInit2(&zs, 15) != Z_OK)
        throw rtl::EReadError("A stored tree cannot be inflated");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    zs.avail_in = static_cast<uInt>(Data.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    // Inflates in chunks of 16384 bytes; the loop stops on Z_STREAM_END or on any error code.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk, sizeof chunk - zs.avail_out);
        // The size is checked after each chunk, so up to one chunk past MaxInflatedSize is held
        // before the error is raised.
        if (static_cast<int64_t>(out.size()) > MaxInflatedSize) {
            inflateEnd(&zs);
            throw rtl::EReadError("A stored tree is larger than the library reads");
        }
        // Z_OK with all input used and output room left means no further progress can come, so the
        // loop is ended with an error code.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            rc = Z_BUF_ERROR;  // the input ended before the stream did
    }
    inflateEnd(&zs);
    // Only a stream that reached its end is accepted; an error code and a cut-off stream both
    // raise here.
    if (rc != Z_STREAM_END)
        throw rtl::EReadError("A stored tree cannot be inflated: the zlib stream is damaged");
    return out;
}
