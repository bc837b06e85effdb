// A cross-fade from what a widget showed a moment ago to what it shows now: a picture of the old
// content is laid over the new one and fades away.
#pragma once

class QWidget;

// Takes the picture of `host` now; call it right before swapping the content.
void crossFade(QWidget *host, int durationMs);
