%NANOMEX_READ_IDX  Read an array from an IDX file (MNIST, Fashion-MNIST).
%
%   A = nanomex_read_idx (FILE)
%
%   FILE is an IDX file, or the same gzipped (name ending in .gz). The result
%   has the file's element type (uint8, int8, int16, int32, single, double)
%   and its dimensions in the file's order, the last one varying fastest as
%   IDX stores it: an image file of N images of R x C gives an N x R x C array.
%   Use permute to get images as columns.

function A = nanomex_read_idx (file)
  cleanup = [];
  if numel (file) > 3 && strcmpi (file(end-2:end), '.gz')
    tmp = tempname ();
    mkdir (tmp);
    cleanup = onCleanup (@() remove_dir (tmp));
    % Octave's gunzip changes into the target folder while it works, and
    % warns about every relative folder on the path (addpath build/octave)
    % that cannot be seen from there; they are all back once it returns.
    quiet = [warning('off', 'Octave:load-path:update-failed'); ...
             warning('off', 'Octave:load-path:dir-info:update-failed')];
    restore = onCleanup (@() warning (quiet));
    % gunzip unpacks beside the file it is given and then moves the
    % result: given the file itself, two sessions reading the same file
    % at once (or a file of the unpacked name there) would race on that
    % name. A copy in the private folder is unpacked where it is.
    [~, base, ext] = fileparts (file);
    copy = fullfile (tmp, [base ext]);
    copyfile (file, copy);
    unpacked = gunzip (copy, tmp);
    file = unpacked{1};
  end
  fid = fopen (file, 'r', 'ieee-be');
  if fid < 0
    error ('nanomex:readIdx', 'nanomex_read_idx: cannot open %s', file);
  end
  closer = onCleanup (@() fclose (fid));
  magic = fread (fid, 4, 'uint8=>double');
  if numel (magic) < 4 || magic(1) ~= 0 || magic(2) ~= 0
    error ('nanomex:readIdx', 'nanomex_read_idx: %s is not an IDX file', file);
  end
  types = {8, 'uint8'; 9, 'int8'; 11, 'int16'; 12, 'int32'; 13, 'single'; 14, 'double'};
  row = find ([types{:, 1}] == magic(3));
  if isempty (row)
    error ('nanomex:readIdx', 'nanomex_read_idx: %s has unknown element type %d', file, magic(3));
  end
  type = types{row, 2};
  dims = fread (fid, magic(4), 'int32=>double')';
  n = prod (dims);
  A = fread (fid, n, [type '=>' type]);
  if numel (A) ~= n
    error ('nanomex:readIdx', 'nanomex_read_idx: %s is truncated', file);
  end
  if numel (dims) > 1
    A = permute (reshape (A, fliplr (dims)), numel (dims):-1:1);
  end
end

function remove_dir (d)
  if exist (d, 'dir')
    if exist ('OCTAVE_VERSION', 'builtin'), confirm_recursive_rmdir (false, 'local'); end
    rmdir (d, 's');
  end
end
