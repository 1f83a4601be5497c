// Captions in Estonian and English.
#include "vocamo/ui/speaker_texts.h"

namespace orv::vocamo {

// Any language other than 1 gets Estonian; both tables are built once on first call and live until
// exit, so the returned reference stays valid.
const SpeakerTexts& TextsFor(int language) {
    // Only the first nine fields, classPages to byDistance, are set in declaration order;
    // courseCaption and every later field are empty strings.
    static const SpeakerTexts estonian{
        {"&Stardiprotokoll", "&Jooksvad", "&Tulemused", "&Graafik", "Summa"},
        {"", "Koht", "Aeg", "Start", "Number", "Nimi", "Klubi", "Kaotus", "Aega tulla", "Aeg täna"},
        {"Jooksev", "Etapid", "Kaotus võitjale"},
        "Sulg&e",
        "&Uuenda",
        "&Klass",
        "Metsas: %1",
        "Laadimine ebaõnnestus: %1",
        "Kaugus (km)",
    };
    static const SpeakerTexts english{
        {"&Start List", "&Current", "&Results", "&Graph", "Total"},
        {"", "Place", "Time", "Start", "Number", "Name", "Club", "Behind", "Time left", "Today"},
        {"Current", "Splits", "Behind"},
        "Clos&e",
        "&Update",
        "&Class",
        "On course: %1",
        "Load failed: %1",
        "Distance (km)",
    };
    return language == 1 ? english : estonian;
}

}  // namespace orv::vocamo
