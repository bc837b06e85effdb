#include "core/services/okx_api.h"
