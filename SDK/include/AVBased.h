// Every interface, record and factory of the media libraries. Include a
// single header of AVBased/ where only one library is needed.
#pragma once

#include "AVBased/avbase_types.h"
#include "AVBased/rawframe.h"
#include "AVBased/avproc.h"
#include "AVBased/avsource.h"
#include "AVBased/timeline.h"
#include "AVBased/dvd.h"
#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/converter.h"
#include "AVBased/image.h"
#include "AVBased/videodriver.h"
#include "AVBased/player.h"
#include "AVBased/profile.h"
#include "AVBased/deviceprofile.h"
#include "AVBased/bdloader.h"
#include "AVBased/subtitle.h"
#include "AVBased/fontcache.h"
