#include "display/MediaBackend.h"

#include <QStringList>

#include <gst/gst.h>

namespace {

// What the GStreamer back end builds every player from: the stream
// selectors and fake video sink (GStreamer's core), the decoding and audio
// conversion (-base) and the audio output (-good).
constexpr const char* kElements[] = {
    "queue",        "input-selector", "fakesink", "uridecodebin",  "videoconvert",
    "audioconvert", "audioresample",  "volume",   "autoaudiosink",
};

QString Probe() {
    // Another back end chosen by the user needs none of this.
    const QByteArray chosen = qgetenv("QT_MEDIA_BACKEND");
    if (!chosen.isEmpty() && chosen != "gstreamer")
        return {};
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        const QString why = QStringLiteral("GStreamer, which Qt Multimedia plays through, "
                                           "could not start (%1)")
                                .arg(QString::fromUtf8(error ? error->message : "no reason given"));
        if (error)
            g_error_free(error);
        return why;
    }
    QStringList missing;
    for (const char* name : kElements) {
        if (GstElementFactory* factory = gst_element_factory_find(name))
            gst_object_unref(factory);
        else
            missing << QString::fromLatin1(name);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("GStreamer, which Qt Multimedia plays through, lacks %1 "
                          "(packages gstreamer1.0-plugins-base and gstreamer1.0-plugins-good)")
        .arg(missing.join(QStringLiteral(", ")));
}

} // namespace

QString MediaBackendProblem() {
    static const QString problem = Probe();
    return problem;
}
