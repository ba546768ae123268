#pragma once
// Which of the two programs runs in this process: the plug-in (the default) or the standalone
// program. One code base serves both; the program entry says which it is before any screen is
// made, and the screens that differ (the settings pop-up's sleep toggle and refresh) ask here.
enum class Deliverable { extension, standalone };

Deliverable currentDeliverable();
void setCurrentDeliverable(Deliverable deliverable);
