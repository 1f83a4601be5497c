// Writing IOF XML 3.0 CourseData.
#include "orvalis/prep/course_export.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace orv {

namespace {

std::string IofDateTime(const LocalDateTime& t) {
    char buf[32];
    // Zero-padded local time without a time zone offset.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::string IofDate(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

void AddControlRef(pugi::xml_node course, const char* type, const std::string& code, int leg) {
    pugi::xml_node cc = course.append_child("CourseControl");
    cc.append_attribute("type") = type;
    AddText(cc, "Control", code);
    // A leg length of 0 writes no LegLength element.
    if (leg != 0) AddText(cc, "LegLength", std::to_string(leg));
}

}  // namespace

std::string CourseDataXml(TdmData& data, int day, const CourseExportHeader& header) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("CourseData");
    root.append_attribute("xmlns") = "http://www.orienteering.org/datastandard/3.0";
    root.append_attribute("iofVersion") = "3.0";
    root.append_attribute("createTime") = IofDateTime(header.createTime).c_str();
    root.append_attribute("creator") = "Relvado";
    pugi::xml_node event = root.append_child("Event");
    AddText(event, "Name", header.eventName);
    if (header.eventDate) AddText(event.append_child("StartTime"), "Date", IofDate(*header.eventDate));
    pugi::xml_node race = root.append_child("RaceCourseData");
    race.append_attribute("raceNumber") = day;
    // Only the controls "S1" and "F" are declared here. Course codes and start codes such as "S2",
    // which courses may refer to, get no Control element.
    AddText(race.append_child("Control"), "Id", "S1");
    AddText(race.append_child("Control"), "Id", "F");
    for (const CourseRow& c : data.ReadCourses(day)) {
        pugi::xml_node course = race.append_child("Course");
        pugi::xml_node id = course.append_child("Id");
        id.append_attribute("type") = "DB";
        // The Id is the course's coursenr, not its row id.
        id.text().set(c.coursenr);
        AddText(course, "Name", c.name);
        // Length and Climb are written as the stored integers, without a change of unit.
        AddText(course, "Length", std::to_string(c.km));
        AddText(course, "Climb", std::to_string(c.climb));
        // A start number of 0 is written as "S0".
        AddControlRef(course, "Start", "S" + std::to_string(c.startnr), 0);
        // The clamp keeps every index inside the arrays even when kp is negative or too large. The
        // finish leg is read from l[kp + 1], the slot after the last control.
        const int kp = std::clamp(c.kp, 0, kMaxControls);
        for (int k = 1; k <= kp; ++k)
            AddControlRef(course, "Control", std::to_string(c.c[static_cast<size_t>(k)]), c.l[static_cast<size_t>(k)]);
        AddControlRef(course, "Finish", "F", c.l[static_cast<size_t>(kp + 1)]);
    }
    std::ostringstream out;
    // Written with two-space indentation and the XML declaration added above.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace orv
