// The "FILE" component: reads one plain file (in practice a single VOB) by
// path, a "file:" prefix stripped, in raw blocks of the size the demultiplexer
// asks for, and names it through meta 12 and 13 like a disc. All calls come
// from the engine's input thread; the reader holds no lock.
#pragma once

#include <cstdint>
#include <string>

#include "engine/TarvexPlugin.h"

// The component's class record: its slots, then the engine.
struct FileReaderClass {
    TarvexReaderClass slots;
    TarvexEngine *engine;
};

class FileReader {
public:
    // Null for an MRL that begins with another scheme (such as dvd:/).
    static FileReader *Create(TarvexReaderClass *cls, TarvexInstance *instance, const char *mrl);

    TarvexReader *slots()
    {
        return &m_record.slots;
    }
    static FileReader *from(TarvexReader *slots)
    {
        return reinterpret_cast<Record *>(slots)->owner;
    }

    // 1 opened; -1 failed (messages 6, 12, 13 say why; none for what is not a
    // regular file), and no other input is tried. Never waits on the file.
    int Open();
    uint32_t GetCapabilities();
    int64_t Read(void *buffer, int64_t length);
    // A packet of exactly length bytes; null at the end of the file (a last
    // partial block is dropped), on a read error (message 7), or when length
    // does not fit the packet.
    TarvexDemuxPacket *ReadPacket(TarvexPacketQueue *queue, int64_t length);
    int64_t Seek(int64_t offset, int origin);
    int64_t GetCurrentPos();
    int64_t GetLength();
    const char *GetUrl()
    {
        return m_mrl.c_str();
    }
    void Dispose();

private:
    struct Record {
        TarvexReader slots;
        FileReader *owner;
    };

    FileReader(TarvexReaderClass *cls, TarvexInstance *instance, const char *mrl);
    ~FileReader();
    void closeFile();

    Record m_record{};
    TarvexInstance *m_instance;
    int m_fd = -1;
    std::string m_mrl;
};
