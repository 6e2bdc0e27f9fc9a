#include "game/player/TiltController.h"
