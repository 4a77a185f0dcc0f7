function varargout = nanomex_shard_transport(op, varargin)
%NANOMEX_SHARD_TRANSPORT  The files a sharded data set and its calls pass through.
%   A data set on the workers of octave-parallel has a folder of its own,
%   which only this user can enter (mode 700, its files 600): its blocks
%   (files b1, b2, ...: the copy from which the workers are given them, and
%   given them again after a worker was lost), and, for one call at a
%   time, the call's arguments, each block's results and each job's mark
%   that it is done. The caller and the workers name, write and read the
%   files through this function alone.
%
%   BASE = NANOMEX_SHARD_TRANSPORT('base', CHOSEN) is where data sets'
%   folders go: CHOSEN (option 'folder') when not empty, else the
%   environment variable NANOMEX_SHARD_FOLDER when set, else /dev/shm
%   (memory) where there is one, else tempdir.
%   FOLDER = NANOMEX_SHARD_TRANSPORT('make', BASE) makes a new folder in
%   BASE, named after this process (nanomex_shard_PID_...), after removing
%   this user's folders there whose process is gone (a caller killed
%   outright); '' when none could be made.
%   NANOMEX_SHARD_TRANSPORT('remove', FOLDER) removes FOLDER and its files;
%   ('empty', FOLDER) removes its files but the blocks'.
%   BYTES = NANOMEX_SHARD_TRANSPORT('free', FOLDER): the bytes free there
%   (Inf when the system does not tell).
%   F = NANOMEX_SHARD_TRANSPORT('file', FOLDER, KIND, N...) names a file of
%   FOLDER by numbers alone: KIND 'b' block N's arrays (b3), 'a' the
%   arguments of call N (a12), 'r' call N(1)'s results of block N(2)
%   (r12_3), 'd' the mark of call N(1)'s job N(2) (d12_1).
%   OK = NANOMEX_SHARD_TRANSPORT('write', F, VALUE) writes VALUE to F and
%   checks that all of it arrived (a folder without room cuts a file
%   short without a word from save); a file cut short is removed.
%   [VALUE, OK] = NANOMEX_SHARD_TRANSPORT('read', F): OK false (and VALUE
%   []) when F is missing, cut short or unreadable.
%   A result joined side by side (patch_project's projections of every
%   image, the tree's leaves) goes to one file that the workers fill at
%   their blocks' places and the caller reads at once, which saves making
%   the result a second time from its parts (half the time of a call that
%   returns hundreds of megabytes):
%   HEADER = NANOMEX_SHARD_TRANSPORT('begin joined', F, SHAPE) starts the
%   file F of a real double array of size SHAPE (in Octave's binary save
%   format, variable 'value'), and is the bytes before its first element
%   (0 when it could not be written); OK = NANOMEX_SHARD_TRANSPORT('write
%   at', F, BYTE, VALUE) writes the elements of VALUE from byte BYTE on,
%   checked; [VALUE, OK] = NANOMEX_SHARD_TRANSPORT('end joined', F, BYTES)
%   reads it, OK false when F is not BYTES long or cannot be read.
%   BYTES = NANOMEX_SHARD_TRANSPORT('carried'): arguments and results up
%   to this size go in the jobs and replies, through the engine's pipes,
%   which costs less than a file for them; larger ones through files.
%   NANOMEX_SHARD_TRANSPORT('mark', F) makes the empty file F; NAMES =
%   NANOMEX_SHARD_TRANSPORT('marks', N, P) are the names of the marks of
%   call N's jobs 1 to P, and THERE = NANOMEX_SHARD_TRANSPORT('marked',
%   FOLDER, NAMES) tells which are in FOLDER (one listing of it);
%   NANOMEX_SHARD_TRANSPORT('unmark', FOLDER, NAMES) removes them.
switch op
  case 'base'
    varargout{1} = base_folder(varargin{1});
  case 'make'
    varargout{1} = make_folder(varargin{1});
  case 'remove'
    remove_folder(varargin{1});
  case 'empty'
    empty_folder(varargin{1}, true);
  case 'free'
    varargout{1} = free_bytes(varargin{1});
  case 'file'
    varargout{1} = [varargin{1}, filesep(), name(varargin{2:end})];   % fullfile costs 0.2 ms a call
  case 'write'
    varargout{1} = write_file(varargin{:});
  case 'begin joined'
    varargout{1} = begin_joined(varargin{:});
  case 'write at'
    varargout{1} = write_at(varargin{:});
  case 'end joined'
    [varargout{1}, varargout{2}] = end_joined(varargin{:});
  case 'read'
    [varargout{1}, varargout{2}] = read_file(varargin{1});
  case 'mark'
    old = umask(77);
    fid = fopen(varargin{1}, 'w');
    if fid >= 0
      fclose(fid);
    end
    umask(old);
  case 'carried'
    varargout{1} = 65536;
  case 'marks'
    varargout{1} = arrayfun(@(k) name('d', varargin{1}, k), 1:varargin{2}, 'UniformOutput', false);
  case 'marked'
    listed = readdir(varargin{1});
    marks = varargin{2};
    there = false(size(marks));
    for k = 1:numel(marks)
      there(k) = any(strcmp(marks{k}, listed));   % ismember costs ten times as much
    end
    varargout{1} = there;
  case 'unmark'
    for k = 1:numel(varargin{2})
      [~, ~] = unlink([varargin{1}, filesep(), varargin{2}{k}]);
    end
  otherwise
    error('nanomex:internal', 'nanomex_shard_transport: unknown operation %s', op);
end
end

function n = name(kind, varargin)
% A file's name within its folder: its kind, then its numbers apart by _.
n = [kind, sprintf('%d_', varargin{:})];
n(end) = [];
end

function base = base_folder(chosen)
base = chosen;
if isempty(base)
  base = getenv('NANOMEX_SHARD_FOLDER');
end
if isempty(base)
  if exist('/dev/shm', 'dir')
    base = '/dev/shm';
  else
    base = tempdir();
  end
end
end

function folder = make_folder(base)
% A name that exists already is never used: mkdir reports 'directory
% exists' for it, and another name is tried.
old = umask(77);   % octal 077: the owner alone
restore = onCleanup(@() umask(old));
folder = '';
prefix = sprintf('nanomex_shard_%d_', getpid());
for attempt = 1:10
  f = tempname(base, prefix);
  [ok, msg] = mkdir(f);
  if ok && isempty(msg)
    folder = f;
    break;
  end
end
if ~isempty(folder)
  sweep(base, folder);
end
end

function sweep(base, mine)
% Removes the folders of this user's data sets in BASE whose process is
% gone. Only real folders (not links) named by the pattern are touched.
if ~exist('/proc/self', 'dir')
  return;
end
me = stat(mine);
names = readdir(base);
for k = 1:numel(names)
  t = regexp(names{k}, '^nanomex_shard_(\d+)_', 'tokens', 'once');
  if isempty(t)
    continue;
  end
  f = [base, filesep(), names{k}];
  [info, err] = lstat(f);
  if err ~= 0 || ~S_ISDIR(info.mode) || info.uid ~= me.uid || strcmp(f, mine)
    continue;
  end
  if ~exist(sprintf('/proc/%s', t{1}), 'dir')
    remove_folder(f);
  end
end
end

function empty_folder(folder, keep_blocks)
% The folder's files are listed, not matched by a pattern, so that a base
% folder with pattern characters in its name is no matter.
names = readdir(folder);
for k = 1:numel(names)
  n = names{k};
  if any(strcmp(n, {'.', '..'})) || (keep_blocks && n(1) == 'b')
    continue;
  end
  [~, ~] = unlink([folder, filesep(), n]);
end
end

function remove_folder(folder)
if ~isempty(folder) && exist(folder, 'dir')
  empty_folder(folder, false);
  ok = rmdir(folder);   % with a result, a failure is not raised (this runs in delete)
end
end

function bytes = free_bytes(folder)
bytes = Inf;
[status, text] = system(sprintf('df -Pk %s 2>/dev/null', quoted(folder)));
if status == 0
  lines = strsplit(strtrim(text), char(10));
  fields = strsplit(strtrim(lines{end}));
  if numel(fields) >= 4 && ~isempty(str2double(fields{4})) && ~isnan(str2double(fields{4}))
    bytes = 1024 * str2double(fields{4});
  end
end
end

function ok = write_file(f, value)
% The file ends with a mark: a file cut short lacks it.
nanomex_shard_end = mark();
ok = false;
old = umask(77);
try
  save('-binary', f, 'value', 'nanomex_shard_end');
  ok = ends_with_mark(f);
catch
end
umask(old);
if ~ok
  [~, ~] = unlink(f);
end
end

function [value, ok] = read_file(f)
value = [];
ok = false;
try
  got = load('-binary', f);
  ok = isfield(got, 'nanomex_shard_end') && strcmp(got.nanomex_shard_end, mark()) ...
       && isfield(got, 'value');
  if ok
    value = got.value;
  end
catch
end
end

function ok = ends_with_mark(f)
m = mark();
fid = fopen(f, 'r');
ok = false;
if fid >= 0
  if fseek(fid, -numel(m), 'eof') == 0
    ok = strcmp(fread(fid, [1, numel(m)], 'char=>char'), m);
  end
  fclose(fid);
end
end

function m = mark()
m = 'nanomex_shard: end of file';
end

function header = begin_joined(f, shape)
% Octave's binary format: its mark and the float format (0, IEEE little
% endian), then the variable: its name, an empty description, not global,
% the type by name ('matrix'), the dimensions (their count negated), and
% the elements' type (7, double) before the elements.
name = 'value';
header = 0;
old = umask(77);
fid = fopen(f, 'w', 'ieee-le');
umask(old);
if fid < 0
  return;
end
i32 = @(v) typecast(int32(v), 'uint8');
head = [uint8('Octave-1-L'), 0, i32(numel(name)), uint8(name), i32(0), 0, 255, i32(6), ...
        uint8('matrix'), i32([-numel(shape), shape]), 7];
n = fwrite(fid, head, 'uint8') == numel(head);
want = 1;
bytes = numel(head);
% Its full length at once (Octave's fseek does not go past the end), so
% that the workers write into it in any order: zeros where they take less
% time than the shell (up to 4 MB), else a hole made by truncate.
small = prod(shape) <= 2^19;
if small
  n = n + (fwrite(fid, zeros(prod(shape), 1), 'double') == prod(shape));
  want = want + 1;
end
if fclose(fid) == 0 && n == want && (small || system(sprintf('truncate -s %d %s', ...
                                                         bytes + 8 * prod(shape), quoted(f))) == 0)
  header = bytes;
end
end

function q = quoted(f)
% F for the shell, in single quotes.
q = ['''', strrep(f, '''', '''\'''''), ''''];
end

function ok = write_at(f, byte, value)
ok = false;
fid = fopen(f, 'r+', 'ieee-le');
if fid < 0
  return;
end
ok = fseek(fid, byte, 'bof') == 0 && fwrite(fid, value, 'double') == numel(value);
ok = fclose(fid) == 0 && ok;
end

function [value, ok] = end_joined(f, bytes)
value = [];
ok = false;
[info, err] = stat(f);
if err ~= 0 || info.size ~= bytes
  return;
end
try
  got = load('-binary', f);
  value = got.value;
  ok = true;
catch
end
end
