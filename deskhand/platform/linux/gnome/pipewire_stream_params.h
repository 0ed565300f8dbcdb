#pragma once
// What the frame consumer asks of a screen-cast stream, as PipeWire parameters, and what it
// reads back from the format the stream settles on. Only memory the process can map is offered
// (no DMA-BUF modifiers), in the 4-byte orders the copy understands.
#include <spa/pod/builder.h>
#include <spa/pod/pod.h>

#include <cstdint>
#include <optional>

#include "deskhand/platform/linux/gnome/pipewire_frame_copy.h"

namespace deskhand::platform::linuxdesk::gnome {

// The byte order of a raw video format (enum spa_video_format), when the copy reads it.
std::optional<StreamPixelOrder> pixelOrderOf(uint32_t spaVideoFormat);

// The formats offered on connection: raw video in every order above, any size, any frame rate.
const spa_pod* buildEnumFormat(spa_pod_builder& builder);

// The buffers asked for once a format is settled: shared memory (a memfd or plain memory).
const spa_pod* buildBuffers(spa_pod_builder& builder);
// The per-buffer header (its corrupted flag) and the crop region.
const spa_pod* buildHeaderMeta(spa_pod_builder& builder);
const spa_pod* buildCropMeta(spa_pod_builder& builder);

struct StreamFormat {
  StreamPixelOrder order = StreamPixelOrder::Bgrx;
  int64_t width = 0;
  int64_t height = 0;
};

// The settled format, when it is raw video in a known order with a size, in mappable memory.
std::optional<StreamFormat> readStreamFormat(const spa_pod* format);

}  // namespace deskhand::platform::linuxdesk::gnome
