/*
 * Folds the many errno values of the platforms into the few numbers a run reports, so that callers
 * can hand over a raw code as it came: ELOOP, for one, has no case here and comes out as 75.
 */
#include "platform/failure_numbers.h"

#include <cerrno>

namespace zorvik::failure {

int numberForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // Windows has no disk quotas in errno
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
      return kDirectoryFull;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return kFileLocked;
    case EIO:
      return kDeviceError;
    default:
      return kAccessDenied;
  }
}

}  // namespace zorvik::failure
