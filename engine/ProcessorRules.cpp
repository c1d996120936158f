/*
 * Counts the current users of a processor's audio port under the port's usage lock. When the last
 * use closes and disposal of the processor is pending, the processor is disposed at that point.
 */
#include "engine/TarvexProcessorRules.h"

#include <pthread.h>

void TarvexPortOpenUse(TarvexProcessorAudioPort *port, TarvexInstance *instance, uint32_t bits,
                       uint32_t rate, int mode)
{
    TarvexRunTicket *ticket = port->post->running_ticket;
    // A revoked running ticket is renewed before the port is taken into use.
    if (ticket && ticket->ticket_revoked)
        ticket->renew(ticket, 1);
    pthread_mutex_lock(&port->usage_lock);
    port->usage_count++;
    pthread_mutex_unlock(&port->usage_lock);
    port->stream = instance;
    port->bits = bits;
    port->rate = rate;
    port->mode = static_cast<uint32_t>(mode);
}

void TarvexPortCloseUse(TarvexProcessorAudioPort *port)
{
    port->stream = nullptr;
    pthread_mutex_lock(&port->usage_lock);
    const bool last = --port->usage_count == 0;
    TarvexProcessor *processor = port->post;
    if (last && processor->dispose_pending) {
        // The lock is dropped first, so dispose does not run while usage_lock is held.
        pthread_mutex_unlock(&port->usage_lock);
        processor->dispose(processor);
        return;
    }
    pthread_mutex_unlock(&port->usage_lock);
}

bool TarvexProcessorMayFree(TarvexProcessor *processor)
{
    // Reports true only when TarvexDestroyProcessor returns nonzero.
    return TarvexDestroyProcessor(processor) != 0;
}
