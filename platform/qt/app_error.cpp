/*
 * Builds AppError values. The constructor also prepares the what() text as "number: description".
 * fromErrno maps errno codes to catalogue numbers, and fromCurrentException turns the exception
 * being handled back into an AppError.
 */
#include "platform/qt/app_error.h"

#include <cerrno>
#include <stdexcept>

namespace orbisk {

AppError::AppError(int number, QString description)
    : number_(number), description_(std::move(description)),
      what_(std::to_string(number) + ": " + description_.toStdString())
{
}

AppError AppError::fromErrno(int err)
{
    // ENOENT and ENOTDIR both give 76, and any code not listed gives 75.
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return AppError(ErrorNumber::PathNotFound, QStringLiteral("Path not found"));
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return AppError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
    case ENOSPC:
    case EDQUOT:
        return AppError(ErrorNumber::DiskFull, QStringLiteral("Disk full"));
    case EEXIST:
        return AppError(ErrorNumber::FileAlreadyExists, QStringLiteral("File already exists"));
    default:
        return AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    }
}

AppError AppError::subscriptOutOfRange()
{
    return AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

AppError AppError::fromCurrentException()
{
    try {
        // Rethrows the exception in flight. Types other than the two caught leave this function,
        // and with no exception in flight std::terminate is called.
        throw;
    } catch (const AppError& e) {
        return e;
    } catch (const std::out_of_range&) {
        return subscriptOutOfRange();
    }
}

} // namespace orbisk
