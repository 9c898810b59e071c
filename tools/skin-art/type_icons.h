#pragma once
// The file-type icons Setmoor gives the types it binds ("Applaction Data/Icons/<ext>.ico").

#include <QString>

void WriteTypeIcons(const QString& dir);
