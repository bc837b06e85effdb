#include "services/okx_api.h"
