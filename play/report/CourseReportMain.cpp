// course_report: plays every hole of the level list (or the holes named) and writes the course
// report as JSON and as a text table, then says whether the courses show what they must.
//
//   course_report --resources <Resources> [--courses <assets/courses>] [--jobs N] [--rounds N]
//                 [--seed N] [--json FILE] [--table FILE] [--holes World32/Level1,World2/Level5]
//                 [--trace]   (every shot of the human-like player on stderr)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "CourseReport.h"

namespace {

int usage() {
    std::cerr << "usage: course_report --resources DIR [--courses DIR] [--jobs N] [--rounds N] [--seed N]\n"
                 "                     [--json FILE] [--table FILE] [--holes World/LevelN,...] [--trace]\n";
    return 2;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The holes made for a hole in one: "ace" in a course's generator settings ("levelN = ace ...")
// or an "ace" line in a hand-shaped hole.
std::vector<std::string> aceHoles(const std::string& courses) {
    std::vector<std::string> out;
    if (courses.empty()) return out;
    std::istringstream table(readFile(courses + "/courses.ini"));
    std::string world;
    for (std::string line; std::getline(table, line);) {
        if (line.size() > 2 && line[0] == '[') world = line.substr(1, line.find(']') - 1);
        if (line.rfind("level", 0) != 0) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::istringstream words(line.substr(eq + 1));
        for (std::string w; words >> w;)
            if (w == "ace") out.push_back(world + "/Level" + std::to_string(std::atoi(line.c_str() + 5)));
    }
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator(courses, ec)) {
        if (!dir.is_directory()) continue;
        for (int n = 1; n <= 9; ++n) {
            std::istringstream hole(readFile(dir.path().string() + "/Level" + std::to_string(n) + ".hole"));
            for (std::string line; std::getline(hole, line);)
                if (line == "ace" || line.rfind("ace ", 0) == 0 || line.rfind("ace#", 0) == 0)
                    out.push_back(dir.path().filename().string() + "/Level" + std::to_string(n));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    coursereport::Settings settings;
    settings.progress = true;
    settings.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string json, table, courses, only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--resources") settings.resources = value();
        else if (a == "--courses") courses = value();
        else if (a == "--jobs") settings.jobs = std::atoi(value().c_str());
        else if (a == "--rounds") settings.rounds = std::atoi(value().c_str());
        else if (a == "--seed") settings.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--json") json = value();
        else if (a == "--table") table = value();
        else if (a == "--holes") only = value();
        else if (a == "--trace") settings.trace = true;
        else return usage();
    }
    if (settings.resources.empty() || settings.rounds < 1) return usage();
    const std::vector<coursereport::HoleAward> awards = coursereport::holeAwards();
    for (const auto& a : awards) {
        if (!a.forCourse()) {
            settings.awardHoles.push_back(a.hole);
            continue;
        }
        for (int n = 1; n <= 9; ++n) settings.awardHoles.push_back(a.hole + "/Level" + std::to_string(n));
    }
    std::vector<coursereport::HoleId> holes = coursereport::levelListHoles(settings.resources);
    if (holes.empty()) {
        std::cerr << "course_report: no holes in " << settings.resources << "/Levels.plist\n";
        return 1;
    }
    if (!only.empty()) {
        std::vector<coursereport::HoleId> picked;
        for (const auto& h : holes)
            if (("," + only + ",").find("," + h.world + "/" + h.level + ",") != std::string::npos) picked.push_back(h);
        holes = picked;
    }
    // The game keeps its saved data below HOME and writes it at every stroke: a scratch folder
    // (in memory where the machine has one) keeps the player's own and the disk out of it. No
    // service settings: the online service stays off.
    const char* scratchRoot = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string scratch = std::string(scratchRoot) + "/course-report-XXXXXX";
    if (!mkdtemp(scratch.data())) {
        std::cerr << "course_report: cannot make a scratch folder in " << scratchRoot << "\n";
        return 1;
    }
    setenv("HOME", scratch.c_str(), 1);
    setenv("RUVU_TEST_TMP", scratch.c_str(), 1);
    setenv("RUVU_SERVICE_SETTINGS", (scratch + "/no-service.conf").c_str(), 1);
    std::vector<std::string> errors;
    std::vector<coursereport::HoleRow> rows = coursereport::measureHoles(settings, holes, &errors);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    for (const std::string& e : errors) std::cerr << "course_report: " << e << "\n";
    const std::string text = coursereport::toTable(rows);
    if (!json.empty() && !writeFile(json, coursereport::toJson(rows) + "\n")) {
        std::cerr << "course_report: cannot write " << json << "\n";
        return 1;
    }
    if (!table.empty() && !writeFile(table, text)) {
        std::cerr << "course_report: cannot write " << table << "\n";
        return 1;
    }
    std::cout << text;
    coursereport::Verdict verdict = coursereport::checkTargets(rows, aceHoles(courses), awards);
    std::cout << "\n";
    for (const std::string& line : verdict.lines) std::cout << line << "\n";
    for (const std::string& line : verdict.notes) std::cout << "note: " << line << "\n";
    std::cout << (verdict.holds ? "The courses show every figure." : "Some figures do not hold yet.") << std::endl;
    return errors.empty() ? 0 : 1;
}
