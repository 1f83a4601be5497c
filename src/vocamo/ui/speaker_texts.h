// The speaker windows' captions, menus, buttons, hints and messages in the two interface
// languages (0 Estonian, 1 English).
#pragma once
#include <QString>
#include <QStringList>

namespace orv {

struct SpeakerTexts {
    QStringList classPages;   // the class window's five pages
    QStringList boardHeader;  // running board columns 0..9
    QStringList chartModes;
    QString close, update, classButton;
    QString inForest;         // "%1" runners on the course
    QString loadFailed;       // "%1" the reason
    QString byDistance;
    // The class window's caption after the class name: "%1" metres, "%2" controls.
    QString courseCaption;
    // Main window.
    QString connect, cascade, tile, cascadeTip, tileTip;
    QString classChooserTip, classButtonTip, searchTip, serverTip, portTip;
    QString localTimeTip, eventTimeTip, waiting, logPane;
    QString classMenu, updateMenu, chartTypesMenu, chooseClassMenu, findMenu, closeMenu;
    QStringList pageMenu;       // start list, running, results, charts
    QStringList chartModeMenu;  // the three chart types
    QString title, titleDay;    // "%1" event name, "%2" race
    QString clockReminder;
    QString noServer;           // "%1" the address tried
    QString serverFull;         // "%1" the address tried
    QString notDrawn;           // "%1" class
    QString noLiveUpdates;      // the server does not push
    QString serverFullShort;    // the push connection was turned away
    QString numberHint;         // the number search's placeholder
    QString settingsLog;        // "%1" the server address and port read from speaker.ini
    QString pushLost, pushBack; // the push connection dropped, and is registered again
    // The class chart's axes.
    QString controlsAxis, minutesAxis;
    // Runner window.
    QString runnerTitle, clubLabel, resultLabel, notCompeting, openClass;
    // Relay window.
    QStringList relayPages;     // start list, current, totals
    QStringList relayModes;     // total, leg, today
    QStringList relayModeTips;
    QString hidePanel;
};

const SpeakerTexts& TextsFor(int language);

// A column header of the relay board (given in Estonian by the board) in the language.
QString RelayHeader(const QString& header, int language);

}  // namespace orv
