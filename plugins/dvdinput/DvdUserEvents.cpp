// The player's input events, applied by the DVD reader at the start of every
// ReadBlock pass on the engine's input thread, and the highlight hand-over to
// the stream's subpicture decoder, which holds the current menu record.
#include <chrono>
#include <cstring>
#include <thread>

#include "DvdReader.h"
#include "DvdSettings.h"
#include "DvdUnitClass.h"
#include "engine/Tarvex.h"

namespace {

constexpr int kPollMs = 50;
// How long a button change waits for the subpicture decoder to come up.
constexpr int kDecoderWaitSteps = 40;

} // namespace

UserEvent DvdReader::decode(const TarvexEvent *event)
{
    UserEvent decoded;
    decoded.type = event->type;
    if (event->type == NavigationRules::MouseButton || event->type == NavigationRules::MouseMove) {
        if (event->data && event->data_length >= static_cast<int>(sizeof(TarvexInputEventData))) {
            const auto *input = static_cast<const TarvexInputEventData *>(event->data);
            decoded.button = input->button;
            decoded.x = input->x;
            decoded.y = input->y;
        } else {
            decoded.payloadOk = false;
        }
    } else if (event->type == NavigationRules::Button) {
        if (event->data && event->data_length >= static_cast<int>(sizeof(int32_t)))
            std::memcpy(&decoded.number, event->data, sizeof(int32_t));
        else
            decoded.payloadOk = false;
    }
    return decoded;
}

bool DvdReader::HandleUserEvents()
{
    bool handled = false;
    while (m_eventQueue) {
        const TarvexEvent *event = TarvexGetEvent(m_eventQueue);
        if (!event)
            return handled;
        if (!m_navigator.isOpen()) {
            TarvexFreeEvent(event);
            return handled;
        }
        // The rest of the queue waits for a pass in which the decoder is there.
        if (NavigationRules::needsRecord(event->type) && !m_instance->spu_decoder_plugin) {
            TarvexFreeEvent(event);
            return handled;
        }
        m_events.handle(decode(event), m_navigator, *this);
        handled = handled || (event->type >= NavigationRules::MouseButton &&
                              event->type <= NavigationRules::AddTen);
        TarvexFreeEvent(event);
    }
    return handled;
}

void *DvdReader::navigationRecord()
{
    TarvexSubpictureDecoder *decoder = m_instance->spu_decoder_plugin;
    if (!decoder || !decoder->get_interact_info)
        return nullptr;
    return decoder->get_interact_info(decoder, &m_pci) ? &m_pci : nullptr;
}

// Brings the subpicture decoder up with an empty packet and waits for it, a
// bounded time and only while the engine does not want the thread back.
bool DvdReader::decoderReady()
{
    if (m_instance->spu_decoder_plugin)
        return true;
    TarvexPacketQueue *video = m_instance->video_fifo;
    if (!video)
        return false;
    TarvexDemuxPacket *wake = video->buffer_pool_alloc(video);
    wake->size = 0;
    wake->type = BUF_SPU_DVD;
    video->put(video, wake);
    for (int step = 0; step < kDecoderWaitSteps; ++step) {
        if (m_instance->spu_decoder_plugin)
            return true;
        if (TarvexActionPending(m_instance))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return m_instance->spu_decoder_plugin != nullptr;
}

void DvdReader::UpdateButton(int mode)
{
    if (!m_instance || TarvexGetInfo(m_instance, TarvexInfoIgnoreSubpicture))
        return;
    if (!decoderReady())
        return;
    TarvexSubpictureDecoder *decoder = m_instance->spu_decoder_plugin;
    int button = 0;
    m_navigator.currentHighlight(&button);
    if (button == m_lastButton && mode == 0)
        return;
    m_lastButton = button;
    if (decoder && decoder->set_button)
        decoder->set_button(decoder, button, mode + 1);
}

void DvdReader::postHighlight(int show, int button)
{
    int32_t payload[2] = {show, button};
    TarvexEvent event{};
    event.stream = m_instance;
    event.type = TarvexEventButtonHighlight;
    event.data = payload;
    event.data_length = sizeof payload;
    TarvexPostEvent(m_instance, &event);
}

int DvdReader::skipStyle()
{
    return m_class->skipStyle();
}
