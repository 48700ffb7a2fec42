#pragma once

#include "foundation/NSObject.h"

// The link between a session's inputs and one of its outputs; made when the
// output joins a session. It carries nothing here: the delegate is handed it
// with each result, as the platform does.
class AVCaptureConnection : public NSObject {};
