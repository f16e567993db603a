// Unwrapping and extracting a 50 MB database package (chunk walk, XOR copy,
// checked extraction, move into the install folder), beside extracting the
// same archive with minizip alone, as unzip does, in the same run.

#include "engine/ContactsDBController.h"
#include "install/DatabasePackageUnwrapper.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/DatabasePackageWriter.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestrova::test::DatabasePackageWriter;

// Target size: the archive is regrown until it reaches at least 50 MiB.
constexpr size_t kPackageBytes = 50u << 20;
// Read buffer size for each minizip read.
constexpr size_t kBlockSize = 64 * 1024;

struct Fixture {
  fs::path root;
  fs::path package;
  fs::path archive;
  size_t packageSize = 0;
  size_t entries = 0;

  Fixture() {
    root = fs::temp_directory_path() / "kestrova-bench-package";
    // Any tree left from an earlier run is cleared so every run starts from the same files.
    fs::remove_all(root);
    fs::create_directories(root);
    kestrova::FileLocations::setRoot(root / "home");
    const fs::path location = root / "location";
    // A generated location of 200000 listings with seed 5 supplies the real file contents.
    kestrova::test::LocationBuilder::generated(200000, 5).name("bench").build(location);

    // The location's files, and copies of them under further names, until the
    // archive reaches the package size.
    std::vector<DatabasePackageWriter::Entry> files;
    for (const auto& item : fs::directory_iterator(location)) {
      std::ifstream in(item.path(), std::ios::binary);
      files.push_back({item.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    DatabasePackageWriter writer("bench");
    std::vector<DatabasePackageWriter::Entry> all = files;
    std::string made = DatabasePackageWriter::makeArchive(all);
    // Each pass appends one more full set of the location's files, renamed with a "C<copy>"
    // prefix, and rebuilds the whole archive, stopping once it reaches kPackageBytes.
    for (int copy = 1; made.size() < kPackageBytes; ++copy) {
      // The entry is taken by value so the originals in files keep their names for the next pass.
      for (auto file : files) {
        file.name = "C" + std::to_string(copy) + file.name;
        all.push_back(std::move(file));
      }
      made = DatabasePackageWriter::makeArchive(all);
    }
    entries = all.size();
    // Besides the archive, the package carries a chunk before the info chunk and a 100-byte chunk
    // between others, so the timed unwrap walks more than one chunk.
    writer.archiveBytes(made).chunkBeforeInfo({7, "stray"}).chunkBetween({8, std::string(100, 's')});
    package = root / "bench.pkg";
    writer.write(package);
    packageSize = fs::file_size(package);
    archive = root / "bench.zip";
    // The same archive bytes as a plain zip file, for the minizip baseline.
    std::ofstream(archive, std::ios::binary) << made;
  }
  ~Fixture() {
    std::error_code error;
    // The error_code overload keeps a failed cleanup at exit from throwing.
    fs::remove_all(root, error);
  }
};

const Fixture& fixture() {
  // Built on the first call, which happens before any timed loop starts.
  static const Fixture f;
  return f;
}

// Extracts every entry with minizip into `folder`, as unzip does.
bool minizipExtract(const fs::path& archive, const fs::path& folder) {
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return false;
  std::vector<char> block(kBlockSize);
  bool ok = true;
  // The walk ends on the first failure or when the archive has no further entry.
  for (int status = unzGoToFirstFile(zip); ok && status == UNZ_OK; status = unzGoToNextFile(zip)) {
    // Entry names are read into this buffer and written directly under folder.
    char name[256] = {};
    unz_file_info64 info{};
    ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK &&
         unzOpenCurrentFile(zip) == UNZ_OK;
    std::FILE* out = ok ? std::fopen((folder / name).c_str(), "wb") : nullptr;
    ok = ok && out;
    // unzReadCurrentFile returns the bytes read, 0 at the end of the entry and a negative code on
    // error, which sets ok to false and ends the loop.
    for (int n; ok && (n = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()))) != 0;) {
      ok = n > 0 && std::fwrite(block.data(), 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
    }
    // The file is closed even after a failed write, and a failed close also fails the extraction.
    if (out) ok = std::fclose(out) == 0 && ok;
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
  }
  unzClose(zip);
  return ok;
}

double minizipSeconds(const fs::path& folder) {
  // Each baseline run extracts into an emptied folder; its success is not checked.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto start = std::chrono::steady_clock::now();
  minizipExtract(fixture().archive, folder);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MinizipAlone(benchmark::State& state) {
  const fs::path folder = fixture().root / "plain";
  for (auto _ : state) {
    // Clearing the folder is left out of the timed part.
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    if (!minizipExtract(fixture().archive, folder)) state.SkipWithError("minizip failed");
  }
  // Both benchmarks count the package size as bytes processed, so their rates divide by the same
  // figure.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().packageSize));
  state.counters["entries"] = static_cast<double>(fixture().entries);
}
BENCHMARK(BM_MinizipAlone)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_UnwrapAndExtract(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path work = f.root / "work";
  const fs::path install = kestrova::ContactsDBController::getInstallDirectoryPath();
  // Wall time of the unwrap alone, summed over iterations and averaged after the loop.
  double own = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work);
    fs::create_directories(work);
    // The previous install of "bench" is removed so each unwrap installs afresh.
    fs::remove_all(install / "bench");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const auto message =
        kestrova::DatabasePackageUnwrapper(work, install).unwrap(f.package, "bench.pkg", "bench", std::nullopt, false);
    own += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Any returned message means the unwrap failed.
    if (message) state.SkipWithError(message->c_str());
  }
  own /= static_cast<double>(state.iterations());
  // The baseline again, in the same run and on the same warm files.
  double baseline = 0;
  // Three baseline runs after the timed loop, averaged, on files already warm from it.
  for (int i = 0; i < 3; ++i) baseline += minizipSeconds(f.root / "plain") / 3;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
  state.counters["package_MB"] = static_cast<double>(f.packageSize) / (1 << 20);
  state.counters["minizip_ms"] = baseline * 1e3;
  // Above 1 means the unwrap is slower than minizip extraction alone.
  state.counters["vs_minizip"] = own / baseline;
}
BENCHMARK(BM_UnwrapAndExtract)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
