%NANOMEX_READ_IDX  Read an array from an IDX file (MNIST, Fashion-MNIST).
%
%   A = nanomex_read_idx (FILE)
%
%   FILE is an IDX file, or the same gzipped (name ending in .gz). The result
%   has the file's element type (uint8, int8, int16, int32, single, double)
%   and its dimensions in the file's order, the last one varying fastest as
%   IDX stores it: an image file of N images of R x C gives an N x R x C array.
%   Use permute to get images as columns.
%
%   Errors (each message names FILE)
%     nanomex:nanomex_read_idx:cannotOpen       FILE cannot be opened
%     nanomex:nanomex_read_idx:truncatedHeader  FILE ends before its 4 magic
%                                               bytes or its dimensions
%     nanomex:nanomex_read_idx:badMagic         its first two bytes are not 0
%     nanomex:nanomex_read_idx:elementType      its third byte is no element
%                                               type above
%     nanomex:nanomex_read_idx:dimensionCount   its fourth byte, the number of
%                                               dimensions, is 0
%     nanomex:nanomex_read_idx:dimensionSize    a dimension is negative
%     nanomex:nanomex_read_idx:truncatedData    fewer elements follow than the
%                                               dimensions give
%     nanomex:nanomex_read_idx:extraData        more bytes follow than the
%                                               dimensions give
%   A wrong number of dimensions shows as one of the last three.

function A = nanomex_read_idx (file)
  name = file;   % as the caller gave it, for the messages
  cleanup = [];
  if numel (file) > 3 && strcmpi (file(end-2:end), '.gz')
    if ~exist (file, 'file')
      refuse ('cannotOpen', 'cannot open %s', name);
    end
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
    refuse ('cannotOpen', 'cannot open %s', name);
  end
  closer = onCleanup (@() fclose (fid));
  magic = fread (fid, 4, 'uint8=>double');
  if numel (magic) < 4
    refuse ('truncatedHeader', '%s ends inside its magic number (%d of 4 bytes)', name, numel (magic));
  end
  if magic(1) ~= 0 || magic(2) ~= 0
    refuse ('badMagic', '%s is not an IDX file (its first two bytes are %d and %d, not 0 and 0)', ...
            name, magic(1), magic(2));
  end
  types = {8, 'uint8'; 9, 'int8'; 11, 'int16'; 12, 'int32'; 13, 'single'; 14, 'double'};
  row = find ([types{:, 1}] == magic(3));
  if isempty (row)
    refuse ('elementType', '%s has unknown element type %d', name, magic(3));
  end
  if magic(4) == 0
    refuse ('dimensionCount', '%s has 0 dimensions', name);
  end
  type = types{row, 2};
  dims = fread (fid, magic(4), 'int32=>double')';
  if numel (dims) < magic(4)
    refuse ('truncatedHeader', '%s ends inside its header (%d of %d dimensions)', ...
            name, numel (dims), magic(4));
  end
  if any (dims < 0)
    refuse ('dimensionSize', '%s has a negative dimension (%s)', name, mat2str (dims));
  end
  n = prod (dims);
  A = fread (fid, n, [type '=>' type]);
  if numel (A) ~= n
    refuse ('truncatedData', '%s holds %d of the %d elements its dimensions %s give', ...
            name, numel (A), n, mat2str (dims));
  end
  if ~isempty (fread (fid, 1, 'uint8'))
    refuse ('extraData', '%s goes on after the %d elements its dimensions %s give', ...
            name, n, mat2str (dims));
  end
  if numel (dims) > 1
    A = permute (reshape (A, fliplr (dims)), numel (dims):-1:1);
  end
end

function refuse (reason, varargin)
  error (['nanomex:nanomex_read_idx:' reason], ['nanomex_read_idx: ' varargin{1}], varargin{2:end});
end

function remove_dir (d)
  if exist (d, 'dir')
    if exist ('OCTAVE_VERSION', 'builtin'), confirm_recursive_rmdir (false, 'local'); end
    rmdir (d, 's');
  end
end
