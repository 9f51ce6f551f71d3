#pragma once
// The fits' lines on the application log, formatted like printf.

#include "model/files/Log.h"

#include <QString>

namespace tp {

void fitLog(const char* format, auto... args)
{
    appLog(QString::asprintf(format, args...));
}

}  // namespace tp
