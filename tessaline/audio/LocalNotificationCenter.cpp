#include "tessaline/audio/LocalNotificationCenter.hpp"

LocalNotificationCenter& LocalNotificationCenter::shared() {
    static LocalNotificationCenter* instance = new LocalNotificationCenter();  // lives for the whole program
    return *instance;
}
