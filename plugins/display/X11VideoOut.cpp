// Scaleview: the video output "WindowsVistaScaleview" ("DirectX Vista") for windows
// of visual type 7, whose visual is the player's TarvexVideoWindowInfo. The engine's
// slots forward to ScaleviewDriver; frames, overlay blending and the frame kept on
// screen are handled here. Frame slots run on the engine's video output thread, the
// window exchange on the player's GUI thread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FrameCopy.h"
#include "FrameLayout.h"
#include "ScaleviewDriver.h"
#include "ShownFrame.h"
#include "engine/TarvexPlugin.h"

namespace {

// Frame formats and window exchange types reach ScaleviewDriver unconverted: the format through a
// cast in displayFrame, the type unchanged through guiDataExchange. These checks stop the build if
// the engine's values and the driver's differ.
static_assert(kFourccYv12 == XINE_IMGFMT_YV12 && kFourccYuy2 == XINE_IMGFMT_YUY2, "frame formats");
static_assert(int(ScaleviewDriver::GuiWindowMoved) == int(TarvexGuiWindowMoved) &&
                  int(ScaleviewDriver::GuiDrawableChanged) == int(TarvexGuiDrawableChanged) &&
                  int(ScaleviewDriver::GuiExpose) == int(TarvexGuiExpose) &&
                  int(ScaleviewDriver::GuiFillWindow) == int(TarvexGuiFillWindow),
              "window exchange types");

// Answered for VO_PROP_MAX_NUM_FRAMES in getProperty.
const int kMaxFrames = 15;

// createDisplayDriver casts the engine's TarvexDisplayClass pointer back to this record, so base
// must stay the first member.
struct DisplayClass {
    TarvexDisplayClass base;
    TarvexSettings *settings;
    TarvexEngine *engine;
};

// The frame slots cast the engine's TarvexOutputFrame pointer to this record, so base stays first.
// ratio is stored by updateFrameFormat for displayFrame to read.
struct OutputFrame {
    TarvexOutputFrame base;
    FramePlanesFormat planes; // format -1 until planes are made
    double ratio;
};

// The release hook given to ShownFrame: it hands a kept frame back through the frame's own free
// slot.
void releaseFrame(TarvexOutputFrame *frame)
{
    frame->free(frame);
}

// Every slot receives the TarvexDisplayDriver pointer and self casts it back, so base stays first.
// The other members are made in createDisplayDriver and freed in disposeDriver.
struct DisplayDriver {
    TarvexDisplayDriver base;
    TarvexVideoWindowInfo *windowInfo;
    TarvexEngine *engine;
    ScaleviewDriver *driver;
    ShownFrame<TarvexOutputFrame> *currentFrame;
    alphablend_t blendData;
    // Overlays of the frame about to be shown are blended into this copy (blendTarget).
    FrameCopy *overlayCopy;
    TarvexOutputFrame *blendTarget;
};

DisplayDriver *self(TarvexDisplayDriver *driver)
{
    return reinterpret_cast<DisplayDriver *>(driver);
}

// Field changes need no action from this output.
void frameField(TarvexOutputFrame *, int) {}

// Undoes allocFrame and updateFrameFormat: it releases the planes, destroys the mutex made in
// allocFrame, then frees the calloc'd block.
void frameDispose(TarvexOutputFrame *base)
{
    OutputFrame *frame = reinterpret_cast<OutputFrame *>(base);
    releaseFramePlanes(base->base);
    pthread_mutex_destroy(&base->mutex);
    std::free(frame);
}

// Only these two formats are announced. Any other format that still arrives is reported in
// updateFrameFormat and refused by ScaleviewDriver::displayFrame.
uint32_t getCapabilities(TarvexDisplayDriver *)
{
    return VO_CAP_YV12 | VO_CAP_YUY2;
}

TarvexOutputFrame *allocFrame(TarvexDisplayDriver *driver)
{
    // calloc leaves every slot and field zero. Setting planes.format to -1 marks that no planes
    // exist, so the first updateFrameFormat always sees a changed format.
    OutputFrame *frame = static_cast<OutputFrame *>(std::calloc(1, sizeof(OutputFrame)));
    if (!frame)
        return nullptr;
    pthread_mutex_init(&frame->base.mutex, nullptr);
    frame->base.field = frameField;
    frame->base.dispose = frameDispose;
    frame->base.driver = driver;
    frame->planes.format = -1;
    return &frame->base;
}

void updateFrameFormat(TarvexDisplayDriver *, TarvexOutputFrame *base, uint32_t width,
                       uint32_t height, double ratio, int format, int)
{
    OutputFrame *frame = reinterpret_cast<OutputFrame *>(base);
    // The message is printed only when the requested format differs from the frame's recorded
    // planes format and is not displayable. The ratio is stored either way.
    if (format != frame->planes.format && !isDisplayableFormat(static_cast<uint32_t>(format)))
        std::printf("Scaleview: frame format 0x%08x is not supported; such frames are "
                    "not shown.\n",
                    static_cast<unsigned>(format));
    frame->ratio = ratio;
    if (!fitFramePlanes(&frame->planes, format, static_cast<int>(width), static_cast<int>(height),
                        base->base, base->pitches))
        base->width = 0; // the engine's sign of an unusable frame: it takes another or none
}

// Shows the overlay copy instead of the frame's own planes when overlayBlend blended into it for
// this very frame.
void displayFrame(TarvexDisplayDriver *driver, TarvexOutputFrame *base)
{
    DisplayDriver *d = self(driver);
    OutputFrame *frame = reinterpret_cast<OutputFrame *>(base);
    uint8_t *const *planes = base->base;
    const int *pitches = base->pitches;
    if (d->blendTarget == base) {
        planes = d->overlayCopy->planes();
        pitches = d->overlayCopy->pitches();
    }
    // Clearing blendTarget means the next overlayBlend copies the clean frame anew, even if it is
    // the same frame shown again. Without this it would blend on top of the old overlays.
    d->blendTarget = nullptr;
    DisplayFrameData data{static_cast<uint32_t>(frame->planes.format),
                          frame->planes.width,
                          frame->planes.height,
                          frame->ratio,
                          {planes[0], planes[1], planes[2]},
                          {pitches[0], pitches[1], pitches[2]}};
    // On success the frame's reference moves to currentFrame, which releases the frame shown
    // before. On failure the reference is released at once, so the engine gets the frame back.
    if (d->driver->displayFrame(data))
        d->currentFrame->show(base);
    else
        base->free(base);
}

// Called once for each overlay of a frame, just before displayFrame. The first overlay copies the
// frame into overlayCopy and marks it as blendTarget; later overlays of the same frame blend into
// that same copy.
void overlayBlend(TarvexDisplayDriver *driver, TarvexOutputFrame *base, vo_overlay_t *overlay)
{
    DisplayDriver *d = self(driver);
    OutputFrame *frame = reinterpret_cast<OutputFrame *>(base);
    // The offsets are taken even when the overlay has no RLE data and nothing is blended.
    d->blendData.offset_x = base->overlay_offset_x;
    d->blendData.offset_y = base->overlay_offset_y;
    if (!overlay->rle)
        return;
    // The frame itself stays clean, for when it is shown again with other overlays. The
    // engine blends a frame's overlays just before it shows the frame, on this thread.
    if (d->blendTarget != base) {
        // If the copy fails, nothing is blended and blendTarget is not set to this frame.
        // displayFrame then shows the frame's own, unblended planes.
        if (!d->overlayCopy->copyFrom(static_cast<uint32_t>(frame->planes.format),
                                      frame->planes.width, frame->planes.height, base->base,
                                      base->pitches))
            return;
        d->blendTarget = base;
    }
    uint8_t *const *planes = d->overlayCopy->planes();
    int *pitches = d->overlayCopy->pitches();
    const FramePlanesFormat &f = frame->planes;
    // YV12 blends into three planes. Any other format is treated as YUY2, a single packed plane
    // with one pitch.
    if (f.format == static_cast<int>(kFourccYv12))
        _x_blend_yuv(const_cast<uint8_t **>(planes), overlay, f.width, f.height, pitches,
                     &d->blendData);
    else
        _x_blend_yuy2(planes[0], overlay, f.width, f.height, pitches[0], &d->blendData);
}

// Every other property reads as 0.
int getProperty(TarvexDisplayDriver *, int property)
{
    return property == VO_PROP_MAX_NUM_FRAMES ? kMaxFrames : 0;
}

int setProperty(TarvexDisplayDriver *driver, int property, int value)
{
    // Before it closes the port the engine asks for the frames a driver holds; the
    // frame on screen also holds its stream, so keeping it would keep both for good.
    if (property == VO_PROP_DISCARD_FRAMES && value == -1)
        return self(driver)->currentFrame->giveBack();
    // Every other property is echoed back without being applied.
    return value;
}

// Every property reports the range 0 to 0.
void getPropertyMinMax(TarvexDisplayDriver *, int, int *min, int *max)
{
    *min = 0;
    *max = 0;
}

// Runs on the GUI thread; ScaleviewDriver takes its own lock for the exchange.
int guiDataExchange(TarvexDisplayDriver *driver, int type, void *data)
{
    return self(driver)->driver->guiDataExchange(type, data);
}

// Never asks the engine for a redraw; exposes arrive through guiDataExchange as GuiExpose instead.
int redrawNeeded(TarvexDisplayDriver *)
{
    return 0;
}

// Releases what createDisplayDriver made, including the ScaleviewDriver whose unique_ptr gave up
// ownership there.
void disposeDriver(TarvexDisplayDriver *driver)
{
    DisplayDriver *d = self(driver);
    delete d->currentFrame;
    delete d->overlayCopy;
    delete d->driver;
    _x_alphablend_free(&d->blendData);
    std::free(d);
}

// Answers null when there is no visual or the driver cannot be set up, so the engine never gets a
// half-made driver.
TarvexDisplayDriver *createDisplayDriver(TarvexDisplayClass *cls, const void *visual)
{
    if (!visual)
        return nullptr;
    DisplayClass *c = reinterpret_cast<DisplayClass *>(cls);
    TarvexVideoWindowInfo *window =
        static_cast<TarvexVideoWindowInfo *>(const_cast<void *>(visual));
    // The record points into the player's window info, which outlives the driver. picture is
    // handed over as four int32_t values in WindowRecordAccess's left, top, right, bottom order.
    const WindowRecordAccess record{&window->window, &window->fullScreen,
                                    reinterpret_cast<int32_t *>(&window->picture),
                                    &window->pictureSequence};
    // A failed open still goes to create, which reports openResult and answers null.
    SurfaceResult opened = SurfaceResult::Ok;
    std::unique_ptr<SurfaceDevice> device = SurfaceDevice::open(&opened);
    std::unique_ptr<ScaleviewDriver> driver =
        ScaleviewDriver::create(std::move(device), opened, record);
    if (!driver)
        return nullptr;
    DisplayDriver *d = static_cast<DisplayDriver *>(std::calloc(1, sizeof(DisplayDriver)));
    // If this allocation fails, returning destroys the driver's unique_ptr, which frees the
    // ScaleviewDriver made above.
    if (!d)
        return nullptr;
    d->windowInfo = window;
    d->engine = c->engine;
    // From here ownership is manual: disposeDriver deletes it.
    d->driver = driver.release();
    d->currentFrame = new ShownFrame<TarvexOutputFrame>(releaseFrame);
    d->overlayCopy = new FrameCopy;
    _x_alphablend_init(&d->blendData, c->engine);
    d->base.get_capabilities = getCapabilities;
    d->base.alloc_frame = allocFrame;
    d->base.update_frame_format = updateFrameFormat;
    d->base.display_frame = displayFrame;
    d->base.overlay_blend = overlayBlend;
    d->base.get_property = getProperty;
    d->base.set_property = setProperty;
    d->base.get_property_min_max = getPropertyMinMax;
    d->base.gui_data_exchange = guiDataExchange;
    d->base.redraw_needed = redrawNeeded;
    d->base.dispose = disposeDriver;
    return &d->base;
}

void disposeClass(TarvexDisplayClass *cls)
{
    std::free(cls);
}

// The engine calls this to make the class. The engine and its config are kept for each driver the
// class opens.
void *DisplayClassEntry(TarvexEngine *engine, const void *)
{
    DisplayClass *c = static_cast<DisplayClass *>(std::calloc(1, sizeof(DisplayClass)));
    if (!c)
        return nullptr;
    c->base.open_plugin = createDisplayDriver;
    c->base.identifier = "DirectX Vista";
    c->base.description = "DirectX Vista Video Output";
    c->base.dispose = disposeClass;
    c->settings = engine->config;
    c->engine = engine;
    return c;
}

// The visual type and window kind this output accepts; the component table below refers to it.
const TarvexDisplayInfo kDisplayInfo = {7, TarvexWindowKindDirectX};

// Entry points of the original file that nothing calls.
int g_unusedEntryCalls = 0;

// Counts calls to the exported names defined below.
void countUnusedEntry()
{
    ++g_unusedEntryCalls;
}

} // namespace

// Each expansion defines an extern "C" function that takes no arguments and is exported with
// default visibility, so its name appears in the shared object's symbol table. Its only work is to
// count the call.
#define SCALEVIEW_UNUSED_ENTRY(name)                                                               \
    extern "C" __attribute__((visibility("default"))) void name()                                  \
    {                                                                                              \
        countUnusedEntry();                                                                        \
    }

SCALEVIEW_UNUSED_ENTRY(AppendVideoFrame)
SCALEVIEW_UNUSED_ENTRY(ConstructVideoFrame)
SCALEVIEW_UNUSED_ENTRY(DeInitializeCoreEngine)
SCALEVIEW_UNUSED_ENTRY(DeInitializeDXEngine)
SCALEVIEW_UNUSED_ENTRY(ExportStd_CPPLib)
SCALEVIEW_UNUSED_ENTRY(ImportStd_CPPLib)
SCALEVIEW_UNUSED_ENTRY(InitializeCoreEngine)
SCALEVIEW_UNUSED_ENTRY(InitializeDXEngine)
SCALEVIEW_UNUSED_ENTRY(RemoveVideoFrame)

TARVEX_COMPONENT_TABLE(TarvexComponentInterface) = {
    {TarvexComponentTypeDisplay, TarvexDisplayInterfaceVersion, "WindowsVistaScaleview",
     TarvexComponentVersion, &kDisplayInfo, DisplayClassEntry},
    TARVEX_COMPONENT_END,
};
