// A minimal input plug-in with id "DVD" and a high priority: serves the file
// named after "dvd:/" and marks the stream (meta 12) so a test can tell that
// this plug-in, not xine's own DVD input, served it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/TarvexPlugin.h"

namespace {

// The MRL prefix this reader accepts; any other MRL is refused in createReader.
const char *const kPrefix = "dvd:/";

// base comes first, so the input_plugin_t pointer the engine passes can be cast back to the whole
// reader.
struct TestReader {
    input_plugin_t base;
    xine_stream_t *stream;
    char *mrl;
    FILE *file;
};

int readerOpen(input_plugin_t *gen)
{
    TestReader *r = reinterpret_cast<TestReader *>(gen);
    // Skipping the prefix less one character keeps its slash as the path's root, so
    // "dvd:/tmp/a.vob" opens "/tmp/a.vob".
    r->file = std::fopen(r->mrl + std::strlen(kPrefix) - 1, "rb");
    if (!r->file)
        return 0;
    // The disc-name entry is the marker a test reads to tell that this reader served the stream.
    TarvexSetMetaDescription(r->stream, TarvexMetaDiscName, "served-by-test-input");
    return 1;
}

uint32_t readerCapabilities(input_plugin_t *)
{
    return INPUT_CAP_SEEKABLE;
}

off_t readerRead(input_plugin_t *gen, void *buffer, off_t length)
{
    TestReader *r = reinterpret_cast<TestReader *>(gen);
    // Returns the bytes actually read, which is 0 at the end of the file.
    return static_cast<off_t>(std::fread(buffer, 1, static_cast<size_t>(length), r->file));
}

buf_element_t *readerReadBlock(input_plugin_t *, fifo_buffer_t *, off_t)
{
    return nullptr;
}

// The origin goes straight to fseek, and the position after the seek is returned.
off_t readerSeek(input_plugin_t *gen, off_t offset, int origin)
{
    TestReader *r = reinterpret_cast<TestReader *>(gen);
    std::fseek(r->file, offset, origin);
    return std::ftell(r->file);
}

off_t readerPosition(input_plugin_t *gen)
{
    return std::ftell(reinterpret_cast<TestReader *>(gen)->file);
}

// Seeks to the end to measure the length, then restores the previous position so reading continues
// where it was.
off_t readerLength(input_plugin_t *gen)
{
    TestReader *r = reinterpret_cast<TestReader *>(gen);
    const long here = std::ftell(r->file);
    std::fseek(r->file, 0, SEEK_END);
    const long end = std::ftell(r->file);
    std::fseek(r->file, here, SEEK_SET);
    return end;
}

uint32_t readerBlockSize(input_plugin_t *)
{
    return 0;
}

const char *readerMrl(input_plugin_t *gen)
{
    return reinterpret_cast<TestReader *>(gen)->mrl;
}

int readerOptional(input_plugin_t *, void *, int)
{
    return INPUT_OPTIONAL_UNSUPPORTED;
}

// Frees everything createReader allocated: the file if it was opened, the copied MRL and the
// reader.
void readerDispose(input_plugin_t *gen)
{
    TestReader *r = reinterpret_cast<TestReader *>(gen);
    if (r->file)
        std::fclose(r->file);
    std::free(r->mrl);
    std::free(r);
}

// Returning null for a foreign MRL leaves the stream to other inputs. calloc zeroes every member
// not set below.
input_plugin_t *createReader(input_class_t *cls, xine_stream_t *stream, const char *mrl)
{
    if (std::strncmp(mrl, kPrefix, std::strlen(kPrefix)) != 0)
        return nullptr;
    TestReader *r = static_cast<TestReader *>(std::calloc(1, sizeof(TestReader)));
    r->stream = stream;
    r->mrl = strdup(mrl);
    r->base.open = readerOpen;
    r->base.get_capabilities = readerCapabilities;
    r->base.read = readerRead;
    r->base.read_block = readerReadBlock;
    r->base.seek = readerSeek;
    r->base.get_current_pos = readerPosition;
    r->base.get_length = readerLength;
    r->base.get_blocksize = readerBlockSize;
    r->base.get_mrl = readerMrl;
    r->base.get_optional_data = readerOptional;
    r->base.dispose = readerDispose;
    r->base.input_class = cls;
    return &r->base;
}

void classDispose(input_class_t *cls)
{
    std::free(cls);
}

// Builds the class that hands out readers under the id "DVD". classDispose frees it.
void *classEntry(xine_t *, const void *)
{
    input_class_t *cls = static_cast<input_class_t *>(std::calloc(1, sizeof(input_class_t)));
    cls->get_instance = createReader;
    cls->identifier = "DVD";
    cls->description = "Test reader";
    cls->dispose = classDispose;
    return cls;
}

const TarvexReaderInfo kInfo = {1000};

} // namespace

// One preloaded input entry under the id "DVD", closed by the end marker.
TARVEX_COMPONENT_TABLE(TarvexComponentInterface) = {
    {TarvexComponentTypeInput | TarvexComponentPreload, TarvexReaderInterfaceVersion, "DVD",
     TarvexComponentVersion, &kInfo, classEntry},
    TARVEX_COMPONENT_END,
};
