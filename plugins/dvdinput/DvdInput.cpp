// Discwalk: the engine's view of the DVD input ("DVD") and the file reader
// ("FILE"). Each slot forwards to DvdUnitClass / DvdReader or FileReader; the
// component table is at the bottom. The engine calls the class entries once at
// start-up and every reader slot from its input thread.
#include <cstdlib>

#include "DvdReader.h"
#include "DvdUnitClass.h"
#include "FileReader.h"

namespace {

// DVD reader slots.

int dvdOpen(TarvexReader *r)
{
    // Each reader slot gets back the DvdReader registered for this TarvexReader and passes the
    // call on unchanged, return value included.
    return DvdReader::from(r)->Open();
}

uint32_t dvdCapabilities(TarvexReader *r)
{
    return DvdReader::from(r)->GetCapabilities();
}

off_t dvdRead(TarvexReader *r, void *buffer, off_t length)
{
    return DvdReader::from(r)->Read(buffer, length);
}

TarvexDemuxPacket *dvdReadBlock(TarvexReader *r, TarvexPacketQueue *queue, off_t length)
{
    // Every block packet of the DVD stream comes from ReadPacket; the length the engine passes
    // along is not used there.
    return DvdReader::from(r)->ReadPacket(queue, length);
}

off_t dvdSeek(TarvexReader *r, off_t offset, int origin)
{
    return DvdReader::from(r)->Seek(offset, origin);
}

off_t dvdSeekTime(TarvexReader *r, int ms, int origin)
{
    return DvdReader::from(r)->SeekTime(ms, origin);
}

off_t dvdPosition(TarvexReader *r)
{
    return DvdReader::from(r)->GetCurrentPos();
}

off_t dvdLength(TarvexReader *r)
{
    return DvdReader::from(r)->GetLength();
}

uint32_t dvdBlockSize(TarvexReader *r)
{
    return DvdReader::from(r)->GetBlockSize();
}

const char *dvdUrl(TarvexReader *r)
{
    return DvdReader::from(r)->GetUrl();
}

int dvdOptionalData(TarvexReader *r, void *data, int type)
{
    // Every optional-data request goes to QueryStreamLanguage, whatever its type; that method
    // decides which types it answers.
    return DvdReader::from(r)->QueryStreamLanguage(data, type);
}

void dvdDispose(TarvexReader *r)
{
    // The engine's dispose slot maps to Close.
    DvdReader::from(r)->Close();
}

// DVD class slots.

TarvexReader *DvdUnitCreateReader(TarvexReaderClass *cls, TarvexInstance *instance, const char *mrl)
{
    // A null reader here makes the slot return null, so the engine gets no DVD reader for this
    // MRL.
    DvdReader *reader = DvdReader::Create(DvdUnitClass::from(cls), instance, mrl);
    if (!reader)
        return nullptr;
    // This slot table is the TarvexReader that every slot above receives, so DvdReader::from must
    // map it back to the same reader that slots() came from.
    TarvexReader *r = reader->slots();
    r->open = dvdOpen;
    r->get_capabilities = dvdCapabilities;
    r->read = dvdRead;
    r->read_block = dvdReadBlock;
    r->seek = dvdSeek;
    r->seek_time = dvdSeekTime;
    r->get_current_pos = dvdPosition;
    // With no current-time slot, the engine has only the position and length slots for where
    // playback is.
    r->get_current_time = nullptr;
    r->get_length = dvdLength;
    r->get_blocksize = dvdBlockSize;
    r->get_mrl = dvdUrl;
    r->get_optional_data = dvdOptionalData;
    r->dispose = dvdDispose;
    // Points the reader back at the class that made it.
    r->input_class = cls;
    return r;
}

TarvexMrl **DvdUnitListItems(TarvexReaderClass *cls, const char *, int *count)
{
    return DvdUnitClass::from(cls)->listItems(count);
}

const char *const *dvdAutoplayList(TarvexReaderClass *cls, int *count)
{
    return DvdUnitClass::from(cls)->autoplayList(count);
}

void DvdUnitDispose(TarvexReaderClass *cls)
{
    DvdUnitClass::from(cls)->dispose();
}

int dvdEject(TarvexReaderClass *)
{
    // Always reports 0, whatever the disc or drive.
    return 0; // ejecting is the player's business
}

void *DvdUnitComponentEntry(TarvexEngine *engine, const void *)
{
    // A class that cannot be created leaves the engine without the DVD input: the entry returns
    // null before any slot is set.
    DvdUnitClass *unit = DvdUnitClass::create(engine);
    if (!unit)
        return nullptr;
    TarvexReaderClass *cls = unit->slots();
    cls->get_instance = DvdUnitCreateReader;
    // The engine knows this input by "DVD".
    cls->identifier = "DVD";
    cls->description = "DVD Unit";
    cls->get_dir = DvdUnitListItems;
    cls->get_autoplay_list = dvdAutoplayList;
    cls->dispose = DvdUnitDispose;
    cls->eject_media = dvdEject;
    return cls;
}

// File reader slots.

int fileOpen(TarvexReader *r)
{
    return FileReader::from(r)->Open();
}

uint32_t fileCapabilities(TarvexReader *r)
{
    return FileReader::from(r)->GetCapabilities();
}

off_t fileRead(TarvexReader *r, void *buffer, off_t length)
{
    return FileReader::from(r)->Read(buffer, length);
}

TarvexDemuxPacket *fileReadBlock(TarvexReader *r, TarvexPacketQueue *queue, off_t length)
{
    return FileReader::from(r)->ReadPacket(queue, length);
}

off_t fileSeek(TarvexReader *r, off_t offset, int origin)
{
    return FileReader::from(r)->Seek(offset, origin);
}

off_t filePosition(TarvexReader *r)
{
    return FileReader::from(r)->GetCurrentPos();
}

off_t fileLength(TarvexReader *r)
{
    return FileReader::from(r)->GetLength();
}

uint32_t fileBlockSize(TarvexReader *)
{
    // A block size of 0 is returned for every file, whatever its reader holds.
    return 0;
}

const char *fileUrl(TarvexReader *r)
{
    return FileReader::from(r)->GetUrl();
}

int fileOptionalData(TarvexReader *, void *, int)
{
    // The file reader answers no optional-data request.
    return INPUT_OPTIONAL_UNSUPPORTED;
}

void fileDispose(TarvexReader *r)
{
    FileReader::from(r)->Dispose();
}

// File class slots.

TarvexReader *FileReaderCreate(TarvexReaderClass *cls, TarvexInstance *instance, const char *mrl)
{
    // FileReader::Create receives the engine's class slots directly; the FileReader record is
    // known only to the component entry.
    FileReader *reader = FileReader::Create(cls, instance, mrl);
    if (!reader)
        return nullptr;
    TarvexReader *r = reader->slots();
    r->open = fileOpen;
    r->get_capabilities = fileCapabilities;
    r->read = fileRead;
    r->read_block = fileReadBlock;
    r->seek = fileSeek;
    // No time-based seeking for plain files: the engine gets a null seek_time slot.
    r->seek_time = nullptr;
    r->get_current_pos = filePosition;
    r->get_current_time = nullptr;
    r->get_length = fileLength;
    r->get_blocksize = fileBlockSize;
    r->get_mrl = fileUrl;
    r->get_optional_data = fileOptionalData;
    r->dispose = fileDispose;
    return r;
}

void fileClassDispose(TarvexReaderClass *cls)
{
    // Pairs with the calloc in FileReaderComponentEntry, whose returned slots pointer is what the
    // engine hands back here.
    std::free(cls);
}

void *FileReaderComponentEntry(TarvexEngine *engine, const void *)
{
    // calloc zeroes the whole record, so every class slot not set below stays null.
    auto *record = static_cast<FileReaderClass *>(std::calloc(1, sizeof(FileReaderClass)));
    if (!record)
        return nullptr;
    record->slots.get_instance = FileReaderCreate;
    record->slots.identifier = "File Reader";
    record->slots.description = "component";
    record->slots.dispose = fileClassDispose;
    // Keeps the engine in the record alongside the slots.
    record->engine = engine;
    return &record->slots;
}

// Both inputs are asked before the engine's own DVD and file inputs.
const TarvexReaderInfo kReaderInfo = {1000};

} // namespace

// Two preloaded input components, "DVD" and "FILE", share the same reader info, which gives both
// priority 1000; the table must end with TARVEX_COMPONENT_END.
TARVEX_COMPONENT_TABLE(TarvexComponentInterface) = {
    {TarvexComponentTypeInput | TarvexComponentPreload, TarvexReaderInterfaceVersion, "DVD",
     TarvexComponentVersion, &kReaderInfo, DvdUnitComponentEntry},
    {TarvexComponentTypeInput | TarvexComponentPreload, TarvexReaderInterfaceVersion, "FILE",
     TarvexComponentVersion, &kReaderInfo, FileReaderComponentEntry},
    TARVEX_COMPONENT_END,
};
