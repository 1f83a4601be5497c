// The data server's line protocol for one connection: takes a received request line and
// gives the reply lines to send, the notification to push and whether the connection ends.
// Keeps the connection's flags (push, readout station), its name and its course cache.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "orvalis/server/course_cache.h"
#include "orvalis/server/group_commit.h"
#include "orvalis/server/readout_evaluation.h"
#include "orvalis/server/readout_journal.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/server_store.h"

namespace orv {

inline constexpr const char* kGreeting = "O*V Welcome to ResultService";
inline constexpr const char* kTooManyClients = "Sorry, too many clients";
inline constexpr const char* kQuitLine = "QUIT";
// The reply to "push" while pushing is off: still "OK" first, so every client goes on as
// before, and a client that looks further can tell its user that no live updates will come.
inline constexpr const char* kPushOffReply = "OK push off";
// A reply line of exactly this many characters gets kLongLineMark appended.
inline constexpr size_t kMarkedLineLength = 510;
inline constexpr const char* kLongLineMark = ";##";

struct DispatchResult {
    std::vector<std::string> lines;  // to send in order, without CR LF
    std::string notification;        // "Z ..." to push (before the reply), empty when none
    bool close = false;              // "quit", or the request failed unexpectedly
    bool clientInfoChanged = false;  // push / station flag or name changed
    bool pushAsked = false;          // the request was "push"
    std::string failure;             // error class and message of an unexpected failure
};

class Dispatcher {
public:
    using LogFn = std::function<void(const std::string&)>;

    // Commands that change rows read and write them in one transaction: through the server's
    // shared writer (group commit) when one is given, otherwise on the connection's own store.
    Dispatcher(ServerStore& store, const ServerSettings& settings, RaceContext race, const Clock& clock,
               LogFn log = {}, GroupCommit* writer = nullptr);

    // Handles one request line (CR LF already removed).
    DispatchResult Handle(std::string_view line);

    bool Push() const { return push_; }
    bool Station() const { return station_; }
    const std::string& Name() const { return name_; }
    const RaceContext& Race() const { return race_; }
    const CourseCache& Courses() const { return courses_; }
    // The peer's address and port, kept with every readout in the readout journal.
    void SetPeer(std::string peer) { peer_ = std::move(peer); }

private:
    struct Reply {
        std::vector<std::string> data;  // data lines of c, r, k
        bool markData = false;          // the 510 rule applies to the data lines
        std::string line = "ERR";
        std::string notification;
    };
    void Run(char letter, const std::string& argument, Reply& r);

    void ServerTime(Reply& r);
    void SetPenalty(const std::vector<std::string>& f, Reply& r);
    void ClassResults(const std::vector<std::string>& f, Reply& r);
    void SplitTimes(const std::vector<std::string>& f, Reply& r);
    void SetStart(const std::vector<std::string>& f, Reply& r);
    void AssignCard(const std::vector<std::string>& f, Reply& r);
    void EventInfo(const std::string& argument, Reply& r);
    void ClassList(Reply& r);
    void RunnerResult(const std::vector<std::string>& f, Reply& r);
    void CourseList(const std::vector<std::string>& f, Reply& r);
    void Readout(const std::string& argument, const std::vector<std::string>& f, Reply& r);
    void SetFinish(const std::vector<std::string>& f, Reply& r);
    void ResultByCard(const std::vector<std::string>& f, Reply& r);

    // Runs a read-modify-write in one transaction. When another connection holds the lock
    // longer than the lock wait, the reply becomes "Database busy" (plus replySuffix), no
    // notification goes out and the log says why.
    // Returns true when the work was done and committed.
    bool Write(Reply& r, const GroupCommit::Work& work, const std::string& replySuffix = {});
    int EarlierTotal(int race, const std::function<std::optional<ServerResult>(int)>& find) const;
    void LoadCourses();

    ServerStore& store_;
    const ServerSettings& settings_;
    RaceContext race_;
    const Clock& clock_;
    LogFn log_;
    GroupCommit* writer_;
    bool push_ = false;
    bool station_ = false;
    std::string name_ = "NA";
    std::string peer_;
    // Readouts answered "Database busy": journalled with the connection's next readout.
    std::vector<JournalEntry> unjournalled_;
    CourseCache courses_;
    bool coursesLoaded_ = false;  // by "si", or by the first readout that needs them
};

// A line of exactly 510 characters gets ";##" appended.
std::string MarkLongLine(std::string line);

// Applies the line editing of the server socket: a backspace removes itself and the
// character before it.
std::string EditLine(std::string_view raw);

// The class name and message of an exception, for the log.
std::string DescribeException(const std::exception& e);

}  // namespace orv
