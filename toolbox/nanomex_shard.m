%NANOMEX_SHARD  Per-sample inputs split into blocks, resident in workers.
%   S = NANOMEX_SHARD(MODULE, DATA...) splits the per-sample inputs DATA of
%   MODULE into blocks of a fixed size and makes them resident in the
%   workers of the host's parallel engine, once, so that NANOMEX_SHARDED
%   can call MODULE on every block in parallel while only the per-call
%   arguments and the results cross to and from the workers. S is a handle:
%   the resident copies live exactly as long as S (or a copy of S, or a
%   function handle that holds it) does, and are released when the last of
%   them is cleared or the session ends.
%
%     MODULE                DATA (made resident)   per call (NANOMEX_SHARDED)
%     logistic_objective    X, Y, WT               W
%     perceptron_objective  X, Y, WT               W2, W1
%     projection_tree_eval  SAMPLES                NODE_PROJECTION,
%                                                  NODE_THRESHOLD,
%                                                  NODE_CHILDREN,
%                                                  DIRECTIONS, MEAN
%     patch_project         IMAGES                 RADIUS, HEIGHT, WIDTH,
%                                                  PLANES, BASIS, MEAN
%     squash_interp         X                      (nothing)
%
%   S = NANOMEX_SHARD(..., NAME, VALUE) with the options (names in any
%   case; an unknown name is refused, never ignored)
%     'block'    samples per block (images for patch_project, elements for
%                squash_interp); default 4096 samples, 256 images, 65536
%                elements. The blocks, and so the results of the
%                objectives, do not depend on the number of workers.
%     'workers'  how many workers to spread the blocks over; default all
%                the engine has (Octave: every processor core this process
%                may use, nproc('current'), which OMP_NUM_THREADS does not
%                cut; MATLAB: the pool's workers). No more are used than
%                the engine has or there are blocks; S.workers says how
%                many are used.
%     'engine'   'auto' (default), 'parcellfun', 'parfor' or 'serial'.
%     'then'     a function handle F run on each block's results where the
%                block was computed: NANOMEX_SHARDED then returns the
%                blocks' F results joined in block order along their last
%                dimension (the second for a matrix or a vector), and only
%                they cross back from the workers. F takes as many of the
%                module's results as it has arguments (all for varargin),
%                e.g. 'then', @(Q) max(Q, [], 2) to pool patch_project's
%                projections, or @(f, dW) ... for both results of
%                logistic_objective. F must return an array.
%     'timeout'  seconds a round of the workers of octave-parallel may go
%                with none of them using processor time (a worker stopped
%                or stuck) before every worker is stopped; default 30. A
%                worker that computes, however slowly, is never stopped.
%     'folder'   where the data set's own folder for the workers' files is
%                made (octave-parallel); default: the environment variable
%                NANOMEX_SHARD_FOLDER when set, else /dev/shm (memory)
%                where there is one, else tempdir.
%
%   Engines
%     Octave: the workers of the Debian package octave-parallel
%     (pkg load parallel), version 4.0.1, whose internal functions are
%     driven directly (they are checked first; with another version, or
%     one of them missing, 'auto' runs serially and says so once, with the
%     warning nanomex:nanomex_shard:engine). The blocks are spread over the
%     workers once, each block to one worker. The data set keeps a copy of
%     its blocks in a folder of its own, which only this user can enter
%     (its name holds the caller's process id); per call, the arguments
%     and the results pass through files there. A round of the workers
%     waits with a time limit ('timeout') and answers Ctrl-C: a stopped
%     worker, a lost worker or Ctrl-C stops every worker and raises an
%     identified error, with nothing returned, and the next call starts
%     workers and makes the data resident again. Making a data set removes
%     the folders this user's callers killed outright left behind.
%     MATLAB: parfor on the current pool (gcp('nocreate'); no pool is
%     started), the blocks held in a parallel.pool.Constant: a thread-based
%     pool shares the caller's memory, a process-based pool gets one copy
%     on every worker when S is made. MATLAB's own Ctrl-C stops a parfor.
%     'auto' takes the host's engine when it is there (octave-parallel
%     installed, or a pool open) and otherwise runs serially in the caller;
%     so does one worker. Every engine makes the same module calls on the
%     same blocks, so the results have the same bits on each.
%
%   Arguments
%     MODULE   the module's name, one of the five above
%     DATA     real full double arrays, as the module takes them (none is
%              changed):
%                X, SAMPLES   D x N, one sample per column
%                Y, WT        at least N elements (the first N are used)
%                IMAGES       Hp x Wp x C x N, one bordered image of
%                             PATCH_PROJECT per index of dimension 4
%                X of squash_interp: any size, split over its elements
%
%   Results
%     S    a handle of class nanomex_shard with the read-only fields
%            module   the module's name
%            block    samples (images, elements) per block
%            count    samples (images, elements) in all
%            blocks   the number of blocks, ceil(count/block)
%            workers  the workers in use (1 when serial)
%            engine   'parcellfun', 'parfor' or 'serial'
%   R = RESIDENT(S) tells what is resident, one element per worker: pid
%   (the worker's process id; 0 in MATLAB), blocks (the block numbers it
%   holds), bytes (the bytes of its blocks' arrays).
%
%   In place
%     Nothing: DATA is only read. The blocks are copies of their own (in
%     the caller, the pool, and the data set's folder), so a later write
%     into DATA in place (column_swap, patch_gather) does not reach the
%     data set's results, also when its blocks are made resident again
%     after a worker was lost.
%
%   Errors
%     nanomex:nanomex_shard:nargin      no MODULE, or too few DATA for it
%     nanomex:nanomex_shard:module      MODULE has no sharded form
%     nanomex:nanomex_shard:argClass    a DATA array is not a real full
%                                       double array
%     nanomex:nanomex_shard:argShape    X or SAMPLES with more than 2
%                                       dimensions, IMAGES with more than 4
%     nanomex:nanomex_shard:argSize     Y or WT with fewer elements than X
%                                       has samples
%     nanomex:nanomex_shard:option      an unknown option, or a value that
%                                       does not fit it
%     nanomex:nanomex_shard:noEngine    an engine asked for by name that
%                                       cannot run: 'parcellfun' without
%                                       octave-parallel (or another version
%                                       of it), 'parfor' without an open pool
%     nanomex:nanomex_shard:folder      no folder of its own could be made,
%                                       or the workers could not read it
%     nanomex:nanomex_shard:noRoom      the folder has no room for the
%                                       blocks (the message names it and the
%                                       bytes needed): choose another
%     nanomex:nanomex_shard:notResident the workers did not all confirm
%                                       their blocks
%     nanomex:nanomex_shard:workerLost  a worker died while the blocks were
%                                       made resident
%     nanomex:nanomex_shard:timeout     a worker stopped or stuck while the
%                                       blocks were made resident
%     nanomex:nanomex_shard:interrupted Ctrl-C while the blocks were made
%                                       resident
%   In each of the last four cases every worker is stopped. The warning
%   nanomex:nanomex_shard:engine says once a session that octave-parallel
%   is installed but cannot be driven, and 'auto' runs serially.
%   Every argument is checked before anything is sent to a worker.
%
%   Example
%     X = rand(5, 1000);  y = randi(3, 1, 1000);  wt = ones(1, 1000);
%     S = nanomex_shard('logistic_objective', X, y, wt, 'block', 256);
%     [f, dW] = nanomex_sharded(S, zeros(3, 5));
%     % the blocks' sums added in block order, on any number of workers
%     clear S                       % releases the workers' copies
%
%   See also NANOMEX_SHARDED, LOGISTIC_OBJECTIVE, PERCEPTRON_OBJECTIVE,
%   NANOMEX_LBFGS.

classdef nanomex_shard < handle
  properties (SetAccess = private)
    module = '';
    block = 0;
    count = 0;
    blocks = 0;
    workers = 1;
    engine = 'serial';
  end
  properties (SetAccess = private, Hidden)
    timing = struct();   % the parts of the last call, in seconds
    form = struct();     % what the module takes (nanomex_shard_forms)
    then = [];           % the per-block function, or []
    shape = [];          % the size of squash_interp's X
    probe = {};          % the per-sample arrays of no sample (one image), for checking a call
    run = [];            % the engine's function (nanomex_shard_engines)
    state = struct();    % the engine's state of this data set
    released = false;
  end

  methods
    function S = nanomex_shard(module, varargin)
      if nargin < 1
        error('nanomex:nanomex_shard:nargin', 'nanomex_shard: no module given');
      end
      form = nanomex_shard_forms(module);
      if isempty(form)
        error('nanomex:nanomex_shard:module', 'nanomex_shard: argument 1 (MODULE) must name %s', ...
              strjoin(nanomex_shard_forms(), ', '));
      end
      nd = numel(form.data);
      if numel(varargin) < nd
        error('nanomex:nanomex_shard:nargin', 'nanomex_shard: %s takes %d per-sample arrays (%s), got %d', ...
              form.module, nd, strjoin(form.data, ', '), numel(varargin));
      end
      data = varargin(1:nd);
      opts = nanomex_shard_options(varargin(nd + 1:end), form, nanomex_shard_engines());
      [count, S.shape, S.probe] = nanomex_shard_check(form, data);
      S.module = form.module;
      S.form = form;
      S.then = opts.then;
      S.block = opts.block;
      S.count = count;
      S.blocks = ceil(count / opts.block);
      [S.engine, S.run, S.workers] = nanomex_shard_engines(opts.engine, opts.workers, S.blocks);
      set = struct('blocks', {nanomex_shard_split(form, data, S.block, count)}, 'workers', S.workers, ...
                   'timeout', opts.timeout, 'folder', opts.folder);
      S.state = S.run('open', set);
    end

    function delete(S)
      if S.released
        return;
      end
      S.released = true;
      try
        S.run('close', S.state);
      catch
      end
      S.state = struct();
    end

    function r = resident(S)
      r = struct('pid', {}, 'blocks', {}, 'bytes', {});
      if ~S.released
        r = S.run('held', S.state);
      end
    end
  end

  methods (Hidden)
    function out = call(S, nout, args)
      % The module's results over every block (NANOMEX_SHARDED).
      started = tic();
      if S.released
        error('nanomex:nanomex_sharded:released', 'nanomex_sharded: the data set was released');
      end
      form = S.form;
      if numel(args) ~= numel(form.per_call)
        error('nanomex:nanomex_sharded:nargin', 'nanomex_sharded: %s takes %d per-call arguments (%s), got %d', ...
              S.module, numel(form.per_call), strjoin(form.per_call, ', '), numel(args));
      end
      most = form.most_out;
      nk = max(nout, 1);
      if ~isempty(S.then)
        most = 1;   % the function's result; it takes as many of the module's as it has arguments
        nk = nargin(S.then);
        if nk < 0 || nk > form.most_out
          nk = form.most_out;
        end
        nk = max(nk, 1);
      end
      if nout > most
        error('nanomex:nanomex_sharded:nargout', 'nanomex_sharded: %s gives at most %d results, %d requested', ...
              S.module, most, nout);
      end
      % The module checks the call on the per-sample arrays of no sample
      % (of one image), so that a refused argument is its own error,
      % raised here before any worker is asked.
      [probe_out, err] = nanomex_shard_block(S.module, S.probe, args, nk);
      if ~isempty(err)
        error(struct('identifier', err.identifier, 'message', err.message));
      end
      [bytes, shape, stride] = nanomex_shard_results(form, probe_out, S.count, S.blocks, S.block, ...
                                                     S.then, S.shape);
      call = struct('module', S.module, 'args', {args}, 'nout', nk, 'then', S.then, 'bytes', bytes, ...
                    'shape', shape, 'stride', stride);
      checked = toc(started);
      [S.state, per, err] = S.run('run', S.state, call);
      ran = toc(started);
      if ~isempty(err)
        % a module error of one block, with its identifier and message,
        % and where it happened
        b = err.block;
        error(struct('identifier', err.identifier, 'message', ...
                     sprintf('%s (in block %d of %d: %s %d to %d)', err.message, b, S.blocks, ...
                             form.unit, (b - 1) * S.block + 1, min(b * S.block, S.count))));
      end
      out = nanomex_shard_combine(form, per, probe_out, S.shape, S.then);
      parts = S.state.parts;
      S.timing = struct('check', checked, 'send', parts(1), 'wait', parts(2), 'receive', parts(3), ...
                        'combine', toc(started) - ran, 'total', toc(started));
    end
  end

end
