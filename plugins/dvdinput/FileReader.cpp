/*
 * Opens one regular file by the path taken from the MRL and serves the engine's raw reads, packet
 * reads, seeks and length queries on its descriptor. The engine holds only the slots record, and
 * from() gets back to the object through the owner pointer stored next to it. Create filters the
 * MRL, then Open must succeed before Read, ReadPacket, Seek or GetLength do anything; while the
 * descriptor is -1 they answer -1, null or 0. Dispose ends the object's life.
 */
#include "FileReader.h"

#include <cerrno>
#include <climits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DiscIdentity.h"
#include "DvdUrl.h"

FileReader::FileReader(TarvexReaderClass *cls, TarvexInstance *instance, const char *mrl)
    : m_instance(instance), m_mrl(mrl)
{
    // from() casts the slots pointer to Record and reads this owner, which only works because
    // slots is Record's first member.
    m_record.owner = this;
    m_record.slots.input_class = cls;
}

FileReader::~FileReader()
{
    closeFile();
}

FileReader *FileReader::Create(TarvexReaderClass *cls, TarvexInstance *instance, const char *mrl)
{
    // An MRL this reader does not accept gives null, so the engine can try another input.
    if (!DvdUrl::fileReaderAccepts(mrl))
        return nullptr;
    try {
        // A failed allocation becomes null instead of an exception leaving Create.
        return new FileReader(cls, instance, mrl);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void FileReader::closeFile()
{
    // Resetting to -1 lets closeFile run twice, as after a failed Open and then the destructor,
    // without closing anything a second time.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int FileReader::Open()
{
    // Open may be called again; an earlier descriptor is closed first.
    closeFile();
    const std::string path = DvdUrl::filePathOf(m_mrl);
    // Not blocking: a named pipe's open waits for a writer, and so would the
    // caller (the player's window).
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        // Only a permission error and a missing file get a message; any other errno fails without
        // one.
        if (errno == EACCES)
            TarvexPostMessageToMainApplication(m_instance, TarvexMessagePermissionError,
                                               m_mrl.c_str(), nullptr);
        else if (errno == ENOENT)
            TarvexPostMessageToMainApplication(m_instance, TarvexMessageFileNotFound, m_mrl.c_str(),
                                               nullptr);
        return -1;
    }
    // Only a regular file has a length and reads to an end; a pipe, a socket
    // or a device is refused without a message.
    struct stat status;
    const int flags = fcntl(m_fd, F_GETFL);
    // The open was non-blocking only to get past a pipe; the flag is cleared here so later reads
    // block normally, and a failing fstat or fcntl is refused like a non-regular file.
    if (fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        closeFile();
        return -1;
    }

    const int64_t length = GetLength();
    if (length == 0) {
        TarvexPostMessageToMainApplication(m_instance, TarvexMessageFileEmpty, m_mrl.c_str(),
                                           nullptr);
        closeFile();
        return -1;
    }
    // The disc name comes from the path, and the serial from the file length alone.
    TarvexSetMetaDescription(m_instance, TarvexMetaDiscName,
                             DiscIdentity::pathAsName(m_mrl).c_str());
    TarvexSetMetaDescription(m_instance, TarvexMetaDiscSerial,
                             DiscIdentity::identity(length, 0, false).c_str());
    return 1;
}

uint32_t FileReader::GetCapabilities()
{
    // Before a successful Open the reader reports no capabilities.
    return m_fd >= 0 ? INPUT_CAP_SEEKABLE | INPUT_CAP_NO_CACHE : 0;
}

int64_t FileReader::Read(void *buffer, int64_t length)
{
    if (m_fd < 0 || length < 0)
        return -1;
    // A request above SSIZE_MAX is cut to SSIZE_MAX; read may still return fewer bytes.
    const size_t wanted = length > SSIZE_MAX ? SSIZE_MAX : static_cast<size_t>(length);
    return ::read(m_fd, buffer, wanted);
}

TarvexDemuxPacket *FileReader::ReadPacket(TarvexPacketQueue *queue, int64_t length)
{
    if (!queue)
        return nullptr;
    TarvexDemuxPacket *packet = queue->buffer_pool_alloc(queue);
    packet->type = BUF_DEMUX_BLOCK;
    packet->content = packet->mem;
    if (length < 0 || length > packet->max_size) {
        // The packet came from the pool before the check, so a rejected length has to return it.
        packet->free_buffer(packet);
        return nullptr;
    }
    int64_t done = 0;
    // read may return short counts: for 2048 bytes, 1000 then 1048 fill the packet.
    while (done < length) {
        const int64_t count = Read(packet->mem + done, length - done);
        if (count < 0)
            TarvexPostMessageToMainApplication(m_instance, TarvexMessageReadError, m_mrl.c_str(),
                                               nullptr);
        // A zero count is the end of the file, so a partial packet is dropped; a negative one also
        // posts the read error above.
        if (count <= 0) {
            packet->free_buffer(packet);
            return nullptr;
        }
        done += count;
    }
    // The cast holds because length was checked against max_size.
    packet->size = static_cast<int32_t>(length);
    return packet;
}

int64_t FileReader::Seek(int64_t offset, int origin)
{
    if (m_fd < 0)
        return -1;
    // origin is passed to lseek unchanged; the answer is the new offset or -1.
    return ::lseek(m_fd, static_cast<off_t>(offset), origin);
}

int64_t FileReader::GetCurrentPos()
{
    if (m_fd < 0)
        return 0;
    // A zero-length seek from the current position answers the position without moving it.
    return ::lseek(m_fd, 0, SEEK_CUR);
}

int64_t FileReader::GetLength()
{
    if (m_fd < 0)
        return 0;
    struct stat status;
    // 0 stands both for a closed reader and for a failed fstat.
    return fstat(m_fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : 0;
}

void FileReader::Dispose()
{
    // The object deletes itself; the engine must not use its slots afterwards.
    delete this;
}
