#pragma once
#include <string>

namespace orbtest {

// A folder below /tmp that is removed with everything in it when it goes.
class TempDir {
public:
    explicit TempDir(const std::string &tag = "orbtest");
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text);

} // namespace orbtest
