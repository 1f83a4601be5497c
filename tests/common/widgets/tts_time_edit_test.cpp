// The time entry control as the operator uses it: typing, refused digits, Enter and
// AutoEnter, reset, and no way around the key rules (paste).
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "common/widgets/tts_time_edit.h"

using orv::TtsTimeEdit;
using orv::TtsTimeEditFormat;

// QTest runs each private slot as its own test function, each with a fresh control.
class TtsTimeEditTest : public QObject {
    Q_OBJECT
private slots:
    void newControl() {
        TtsTimeEdit edit;
        // A new control has a fixed 80 by 24 size, a bold font and the empty hhmmss text.
        QCOMPARE(edit.size(), QSize(80, 24));
        QVERIFY(edit.font().bold());
        QCOMPARE(edit.text(), QString("00:00.00"));
        QCOMPARE(edit.TimeInt(), 0);
        QCOMPARE(edit.TimeFormat(), TtsTimeEditFormat::hhmmss);
    }

    void typingAndRefusedDigit() {
        TtsTimeEdit edit;
        edit.show();
        // The spy counts Beeped signals only from here on, so a count of 1 means exactly the
        // refused 7.
        QSignalSpy beeps(&edit, &TtsTimeEdit::Beeped);
        QTest::keyClicks(&edit, "01");
        QCOMPARE(edit.cursorPosition(), 3);
        // The refused digit moves neither text nor caret, so the following "2345" still starts at
        // the first minute digit.
        QTest::keyClick(&edit, Qt::Key_7);  // first minute digit: limit 5
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(edit.text(), QString("01:00.00"));
        QTest::keyClicks(&edit, "2345");
        QCOMPARE(edit.text(), QString("01:23.45"));
        // 1 h 23 min 45 s is (3600+1380+45)*100 = 502500 hundredths.
        QCOMPARE(edit.TimeInt(), (3600 + 23 * 60 + 45) * 100);
        QCOMPARE(edit.TimeStr(), QString("01:23.45"));
        // A keypad digit counts like a main-row digit and causes no second beep.
        QTest::keyClick(&edit, Qt::Key_5, Qt::KeypadModifier);  // numeric pad digits count too
        QCOMPARE(beeps.count(), 1);
    }

    void enterAndAutoEnter() {
        TtsTimeEdit edit;
        edit.show();
        QSignalSpy ready(&edit, &TtsTimeEdit::OnReady);
        // Return emits OnReady even on the empty text with AutoEnter off.
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(ready.count(), 1);
        QTest::keyClicks(&edit, "000000");
        QCOMPARE(ready.count(), 1);  // without AutoEnter the end does nothing
        edit.SetAutoEnter(true);
        // With AutoEnter on, Right at the last position emits OnReady because the caret would
        // leave the text.
        QTest::keyClick(&edit, Qt::Key_Right);
        QCOMPARE(ready.count(), 2);
    }

    void backspaceResetsAndOtherKeysBeep() {
        TtsTimeEdit edit;
        edit.show();
        edit.SetTimeFormat(TtsTimeEditFormat::hmmsskt);
        // In hmmsskt this is 1 h 2 min 3 s and 4 hundredths: 360000+12000+300+4 = 372304.
        edit.SetTimeStr("1:02.03,04");
        QCOMPARE(edit.TimeInt(), 372304);
        edit.setCursorPosition(5);
        // Backspace at any caret position resets the whole entry to the layout's empty text with
        // the caret at 0, rather than deleting one digit.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QString("0:00.00,00"));
        QCOMPARE(edit.TimeInt(), 0);
        QCOMPARE(edit.cursorPosition(), 0);
        QSignalSpy beeps(&edit, &TtsTimeEdit::Beeped);
        QTest::keyClick(&edit, Qt::Key_A);
        // A lone Shift press does not beep, so only Key_A counts.
        QTest::keyClick(&edit, Qt::Key_Shift);  // a modifier alone is no key
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(edit.text(), QString("0:00.00,00"));
    }

    void clickedCaretAndNoPaste() {
        TtsTimeEdit edit;
        edit.show();
        edit.SetTimeInt(0);
        // Position 6 is the tens digit of the seconds, so typing 4 there gives 40 s, which is 4000
        // hundredths.
        edit.setCursorPosition(6);  // as a mouse click would
        QTest::keyClick(&edit, Qt::Key_4);
        QCOMPARE(edit.text(), QString("00:00.40"));
        QApplication::clipboard()->setText("99:59.59");
        // Ctrl+V with a valid clock text on the clipboard changes neither text nor value: only
        // typed digits reach the entry.
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QString("00:00.40"));
        QCOMPARE(edit.TimeInt(), 40 * 100);
    }
};

// QTEST_MAIN supplies main and creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TtsTimeEditTest)
#include "tts_time_edit_test.moc"
