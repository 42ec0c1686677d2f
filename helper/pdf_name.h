// The name of a print job's PDF file, which the program and its PDF helper both make: the
// helper names the file it writes, and the program names the one it could not get.
#pragma once
#include <cstddef>
#include <cstdint>

// A name taken already gets "-2", "-3" ... up to this copy; then the job is not saved.
inline constexpr int kMaxPdfCopies = 99;

// "<job>-YYYYMMDD-HHMM" from the local wall-clock time now_ms (milliseconds since the epoch,
// as Device::now_ms gives it). The job's name comes from a player's name: only its first 40
// bytes, and of them only letters, digits and "-" (each other byte becomes "_"), go into the
// name, so it always names a plain file of the current directory.
void pdf_job_stem(const char* job, int64_t now_ms, char* stem, size_t size);
// The file name of copy 1, 2, ... of a stem: "<stem>.pdf", then "<stem>-2.pdf" and so on.
void pdf_job_name(const char* stem, int copy, char* name, size_t size);
