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
%     projection_tree_eval  SAMPLES                PROJ, THR, KIDS, DIRS, MU
%     patch_project         IMAGES                 RADIUS, HEIGHT, WIDTH,
%                                                  PLANES, BASIS, MU
%     squash_interp         X                      (nothing)
%
%   S = NANOMEX_SHARD(..., NAME, VALUE) with the options
%     'block'    samples per block (images for patch_project, elements for
%                squash_interp); default 4096 samples, 256 images, 65536
%                elements. The blocks, and so the results of the
%                objectives, do not depend on the number of workers.
%     'workers'  how many workers to spread the blocks over; default all
%                the engine has (Octave: every processor core this process
%                may use, nproc('current'), which OMP_NUM_THREADS does not
%                cut; MATLAB: the pool's workers). The engine may have fewer (octave-parallel
%                starts at most one per core) and no more are used than
%                there are blocks; S.workers says how many are used.
%     'engine'   'auto' (default), 'parcellfun', 'parfor' or 'serial'.
%
%   Engines
%     Octave: the workers of the Debian package octave-parallel
%     (pkg load parallel). The blocks are spread over the workers once,
%     each block to one worker, so the workers hold the inputs once in all.
%     Per call, the arguments and the results pass through files in a
%     folder of the data set's own, which only this user can enter, in
%     /dev/shm (memory) where there is one, else in tempdir: the arguments
%     are written once for every worker, and each worker writes its
%     results while others still compute, which is faster than the
%     engine's own pipes. The files last one call; the folder is removed
%     with the data set.
%     MATLAB: parfor on the current pool (gcp('nocreate'); no pool is
%     started), the blocks held in a parallel.pool.Constant: a thread-based
%     pool shares the caller's memory, a process-based pool gets one copy
%     on every worker when S is made.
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
%     Nothing: DATA is only read. S keeps a reference to DATA (which costs
%     no memory while the caller does not change its arrays) so that it can
%     make them resident again when workers were lost.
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
%                                       is not a positive whole number (an
%                                       engine name for 'engine')
%     nanomex:nanomex_shard:noEngine    'parcellfun' without octave-parallel
%                                       or 'parfor' without an open pool
%     nanomex:nanomex_shard:notResident the workers did not all confirm
%                                       their blocks
%     nanomex:nanomex_shard:folder      no folder of its own could be made
%                                       in /dev/shm or tempdir
%     nanomex:nanomex_sharded:workerLost  a worker died while the blocks
%                                       were sent (every worker is stopped)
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
    form = struct();     % what the module takes (see module_form)
    data = {};           % the caller's arrays, for making them resident again
    shape = [];          % the size of squash_interp's X
    probe = {};          % the per-sample arrays of no sample (one image), for checking a call
    local = {};          % the blocks, for the serial engine
    constant = [];       % the blocks, as a parallel.pool.Constant for parfor
    token = '';          % the data set's name in the workers of octave-parallel
    pids = [];           % those workers' process ids
    folder = '';         % this data set's own folder for what crosses per call
    calls = 0;
    released = false;
  end

  methods
    function S = nanomex_shard(module, varargin)
      if nargin < 1
        error('nanomex:nanomex_shard:nargin', 'nanomex_shard: no module given');
      end
      form = nanomex_shard.module_form(module);
      nd = numel(form.data);
      if numel(varargin) < nd
        error('nanomex:nanomex_shard:nargin', 'nanomex_shard: %s takes %d per-sample arrays (%s), got %d', ...
              form.module, nd, strjoin(form.data, ', '), numel(varargin));
      end
      data = varargin(1:nd);
      opts = nanomex_shard.options(varargin(nd + 1:end), form);
      [count, shape, probe] = nanomex_shard.check_data(form, data);
      S.module = form.module;
      S.form = form;
      S.data = data;
      S.shape = shape;
      S.probe = probe;
      S.block = opts.block;
      S.count = count;
      S.blocks = ceil(count / opts.block);
      [S.engine, S.workers] = nanomex_shard.choose_engine(opts, S.blocks);
      switch S.engine
        case 'serial'
          S.local = S.all_blocks();
        case 'parfor'
          S.constant = parallel.pool.Constant(S.all_blocks());
        case 'parcellfun'
          S.folder = nanomex_shard.make_folder();
          S.token = nanomex_shard_engine('token');
          nanomex_shard_engine('register', S.token);
          try
            S.make_resident();
          catch e
            nanomex_shard.remove_folder(S.folder);
            nanomex_shard_engine('unregister', S.token);
            rethrow(e);
          end
      end
    end

    function delete(S)
      if S.released
        return;
      end
      S.released = true;
      if strcmp(S.engine, 'parcellfun') && ~isempty(S.token)
        try
          S.release_remote();
        catch
          nanomex_shard_engine('stop');
        end
        nanomex_shard_engine('unregister', S.token);
        nanomex_shard.remove_folder(S.folder);
      end
      S.local = {};
      S.constant = [];
      S.data = {};
    end

    function r = resident(S)
      r = struct('pid', {}, 'blocks', {}, 'bytes', {});
      if S.released
        return;
      end
      switch S.engine
        case 'parcellfun'
          replies = S.ask('held', struct());
          for k = 1:numel(replies)
            if ~isempty(replies{k}.blocks)
              r(end + 1) = struct('pid', replies{k}.pid, 'blocks', replies{k}.blocks, ...
                                  'bytes', replies{k}.bytes);
            end
          end
        otherwise
          if strcmp(S.engine, 'serial')
            held = S.local;
          else
            held = S.constant.Value;
          end
          w = whos('held');
          pid = 0;
          if exist('OCTAVE_VERSION', 'builtin'), pid = getpid(); end
          r = struct('pid', pid, 'blocks', 1:S.blocks, 'bytes', w.bytes);
      end
    end
  end

  methods (Hidden)
    function out = call(S, nout, args)
      % The module's results over every block (NANOMEX_SHARDED).
      if S.released
        error('nanomex:nanomex_sharded:released', 'nanomex_sharded: the data set was released');
      end
      form = S.form;
      if numel(args) ~= numel(form.per_call)
        error('nanomex:nanomex_sharded:nargin', 'nanomex_sharded: %s takes %d per-call arguments (%s), got %d', ...
              S.module, numel(form.per_call), strjoin(form.per_call, ', '), numel(args));
      end
      if nout > form.most_out
        error('nanomex:nanomex_sharded:nargout', 'nanomex_sharded: %s gives at most %d results, %d requested', ...
              S.module, form.most_out, nout);
      end
      nk = max(nout, 1);
      % The module checks the call on the per-sample arrays of no sample
      % (of one image), so that a refused argument is its own error,
      % raised here before any worker is asked.
      [probe_out, err] = nanomex_shard_block(S.module, S.probe, args, nk);
      if ~isempty(err)
        error(struct('identifier', err.identifier, 'message', err.message));
      end
      switch S.engine
        case 'serial'
          per = cell(1, S.blocks);
          for b = 1:S.blocks
            [per{b}, err] = nanomex_shard_block(S.module, S.local{b}, args, nk);
            if ~isempty(err)
              err.block = b;
              S.raise(err);
            end
          end
        case 'parfor'
          per = S.run_parfor(args, nk);
        case 'parcellfun'
          per = S.run_parcellfun(args, nk);
      end
      out = S.combine(per, probe_out);
    end
  end

  methods (Access = private)
    function blocks = all_blocks(S)
      blocks = cell(1, S.blocks);
      for b = 1:S.blocks
        blocks{b} = S.block_data(b);
      end
    end

    function d = block_data(S, b)
      % The per-sample arrays of block b, each an array of its own.
      r = (b - 1) * S.block + 1:min(b * S.block, S.count);
      x = S.data{1};
      switch S.form.split
        case 'columns'
          d = {x(:, r)};
        case 'images'
          d = {x(:, :, :, r)};
        case 'elements'
          d = {x(r)};
      end
      for k = 2:numel(S.data)
        y = S.data{k};
        d{k} = y(r);
      end
    end

    function per = run_parfor(S, args, nk)
      C = S.constant;
      module = S.module;
      nb = S.blocks;
      M = S.workers;
      per = cell(1, nb);
      errs = cell(1, nb);
      parfor (b = 1:nb, M)
        blocks = C.Value;
        [o, e] = nanomex_shard_block(module, blocks{b}, args, nk);
        per{b} = o;
        errs{b} = e;
      end
      for b = 1:nb
        if ~isempty(errs{b})
          err = errs{b};
          err.block = b;
          S.raise(err);
        end
      end
    end

    function per = run_parcellfun(S, args, nk)
      % The per-call arguments go to the workers, and the blocks' results
      % come back, as files in the data set's folder (see make_folder):
      % the arguments written once for every worker and every attempt,
      % each block's results saved by its worker as soon as computed. The
      % folder is emptied first (of what a failed call or a stopped worker
      % left) and at the end. A block's file is read only for a reply of
      % this attempt that computed the block, so the second attempt reads
      % none of the first's.
      nanomex_shard.empty_folder(S.folder);
      save('-binary', nanomex_shard_file(S.folder, 'args'), 'args');
      for attempt = 1:2
        replies = S.ask('run', struct('module', S.module, 'folder', S.folder, 'nout', nk));
        [per, err, complete] = S.gather(replies);
        if complete || attempt == 2
          break;
        end
        S.make_resident();   % a worker without its blocks (workers lost): once more
      end
      nanomex_shard.empty_folder(S.folder);
      if ~complete
        error('nanomex:nanomex_sharded:notResident', ...
              ['nanomex_sharded: the workers did not return every block of the data set ' ...
               'exactly once, even after its blocks were made resident again']);
      end
      if ~isempty(err)
        S.raise(err);
      end
    end

    function [per, err, complete] = gather(S, replies)
      % Every block must come back exactly once, from a reply to this call.
      per = cell(1, S.blocks);
      err = [];
      seen = zeros(1, S.blocks);
      complete = true;
      for k = 1:numel(replies)
        r = replies{k};
        if r.missing
          complete = false;
          continue;
        end
        b = r.blocks;
        if any(b < 1 | b > S.blocks | b ~= fix(b))
          complete = false;
          continue;
        end
        seen(b) = seen(b) + 1;
        if ~isempty(r.error)
          if isempty(err) || r.error.block < err.block
            err = r.error;
          end
        else
          results = S.stored_results(b);
          if numel(results) == numel(b)
            per(b) = results;
          else
            complete = false;
          end
        end
      end
      complete = complete && all(seen == 1);
    end

    function results = stored_results(S, b)
      % The results a worker of this call stored for its blocks B, one
      % file each, or none where one of them is missing or unreadable.
      results = cell(1, numel(b));
      try
        for k = 1:numel(b)
          got = load('-binary', nanomex_shard_file(S.folder, b(k)));
          results{k} = got.result;
        end
      catch
        results = {};
      end
    end

    function replies = ask(S, op, fields)
      % One job per worker; each worker answers for the blocks it holds.
      % A reply that is not one of this round's (the workers were set up
      % for another function) is asked again once, after the engine has set
      % the workers up anew.
      for attempt = 1:2
        S.calls = S.calls + 1;
        job = fields;
        job.op = op;
        job.token = S.token;
        job.call = sprintf('%s:%d', S.token, S.calls);
        replies = nanomex_shard_engine('round', S.workers, repmat({job}, 1, S.workers));
        if S.own(replies, job)
          return;
        end
      end
      error('nanomex:nanomex_sharded:notResident', ...
            'nanomex_sharded: the workers of octave-parallel did not answer as nanomex_shard workers');
    end

    function make_resident(S)
      % Every block to one worker: rounds of one block per worker.
      S.release_remote();
      last = containers.Map('KeyType', 'double', 'ValueType', 'any');
      for first = 1:S.workers:S.blocks
        ids = first:min(first + S.workers - 1, S.blocks);
        jobs = cell(1, numel(ids));
        for k = 1:numel(ids)
          S.calls = S.calls + 1;
          jobs{k} = struct('op', 'load', 'token', S.token, 'call', sprintf('%s:%d', S.token, S.calls), ...
                           'blocks', ids(k), 'data', {{S.block_data(ids(k))}});
        end
        replies = nanomex_shard_engine('round', S.workers, jobs);
        if ~S.own(replies, jobs)
          error('nanomex:nanomex_shard:notResident', ...
                'nanomex_shard: the workers of octave-parallel did not answer as nanomex_shard workers');
        end
        for k = 1:numel(replies)
          last(replies{k}.pid) = replies{k}.blocks;
        end
      end
      held = cell2mat(values(last));
      if ~isequal(sort(held), 1:S.blocks)
        nanomex_shard_engine('stop');
        error('nanomex:nanomex_shard:notResident', ...
              'nanomex_shard: the workers hold %d blocks of %d, not each block once', numel(held), S.blocks);
      end
      S.pids = sort(cell2mat(keys(last)));
    end

    function release_remote(S)
      % Drops the blocks from the workers; where that cannot be confirmed
      % for every block, the workers are stopped, which drops everything.
      if isempty(S.pids)
        return;
      end
      S.pids = [];
      replies = S.ask('release', struct());
      dropped = [];
      for k = 1:numel(replies)
        dropped = [dropped, replies{k}.blocks];
      end
      if ~isequal(sort(dropped), 1:S.blocks)
        nanomex_shard_engine('stop');
      end
    end

    function ok = own(S, replies, jobs)
      % Whether every reply answers its job of this data set.
      ok = true;
      for k = 1:numel(replies)
        if iscell(jobs), j = jobs{k}; else, j = jobs; end
        ok = ok && nanomex_shard_reply(replies{k}, j);
      end
    end

    function raise(S, err)
      % A module error of one block, with its identifier and message, and
      % where it happened.
      if isfield(err, 'block') && err.block >= 1
        b = err.block;
        msg = sprintf('%s (in block %d of %d: %s %d to %d)', err.message, b, S.blocks, ...
                      S.form.unit, (b - 1) * S.block + 1, min(b * S.block, S.count));
      else
        msg = err.message;
      end
      error(struct('identifier', err.identifier, 'message', msg));
    end

    function out = combine(S, per, probe_out)
      % Sums added in block order; other results put together in block order.
      nb = S.blocks;
      if nb == 0
        out = probe_out;
        switch S.form.split
          case 'images'
            out = {probe_out{1}(:, :, [])};
          case 'elements'
            out = {reshape(probe_out{1}, S.shape)};
        end
        return;
      end
      switch S.form.combine
        case 'sum'
          out = per{1};
          for b = 2:nb
            for k = 1:numel(out)
              out{k} = out{k} + per{b}{k};
            end
          end
        case 'cat'
          parts = cell(1, nb);
          for b = 1:nb
            parts{b} = per{b}{1};
          end
          switch S.form.split
            case 'columns'
              out = {cat(2, parts{:})};
            case 'images'
              out = {cat(3, parts{:})};
            case 'elements'
              for b = 1:nb
                parts{b} = parts{b}(:);
              end
              out = {reshape(cat(1, parts{:}), S.shape)};
          end
      end
    end
  end

  methods (Static, Access = private)
    function folder = make_folder()
      % A new folder that this user alone can enter, for the files a run
      % passes to and from the workers: in memory (/dev/shm) where there
      % is one, else in tempdir. The engine's own pipes carry about 0.4 GB/s
      % and carry a run's arguments once per worker; files carry them
      % once, and the results at the speed of save and load. A name
      % that exists already is never used.
      bases = {tempdir()};
      if exist('/dev/shm', 'dir')
        bases = [{'/dev/shm'}, bases];
      end
      old = umask(77);   % octal 077: rwx for the owner alone
      folder = '';
      for k = 1:numel(bases)
        for attempt = 1:10
          f = tempname(bases{k}, 'nanomex_shard_');
          [ok, msg] = mkdir(f);
          if ok && isempty(msg)   % msg is 'directory exists' for a name in use
            folder = f;
            break;
          end
        end
        if ~isempty(folder)
          break;
        end
      end
      umask(old);
      if isempty(folder)
        error('nanomex:nanomex_shard:folder', ...
              'nanomex_shard: could not make a folder of its own in %s for the workers'' files', ...
              strjoin(bases, ' or '));
      end
    end

    function empty_folder(folder)
      % Removes the folder's files (listed, not matched by a pattern, so
      % that a tempdir with pattern characters in its name is no matter).
      names = readdir(folder);
      for k = 1:numel(names)
        if ~any(strcmp(names{k}, {'.', '..'}))
          unlink([folder, filesep(), names{k}]);
        end
      end
    end

    function remove_folder(folder)
      if ~isempty(folder) && exist(folder, 'dir')
        nanomex_shard.empty_folder(folder);
        ok = rmdir(folder);   % with a result, a failure is not raised (this runs in delete)
      end
    end

    function form = module_form(module)
      % What each module takes: its per-sample arrays, how they are split,
      % its per-call arguments, its results and how they are put together.
      if ~ischar(module)
        module = '';
      end
      form = struct('module', module, 'data', {{}}, 'per_call', {{}}, 'most_out', 1, ...
                    'split', 'columns', 'combine', 'cat', 'unit', 'samples', 'block', 4096);
      switch module
        case 'logistic_objective'
          form.data = {'X', 'Y', 'WT'}; form.per_call = {'W'};
          form.most_out = 2; form.combine = 'sum';
        case 'perceptron_objective'
          form.data = {'X', 'Y', 'WT'}; form.per_call = {'W2', 'W1'};
          form.most_out = 3; form.combine = 'sum';
        case 'projection_tree_eval'
          form.data = {'SAMPLES'}; form.per_call = {'PROJ', 'THR', 'KIDS', 'DIRS', 'MU'};
        case 'patch_project'
          form.data = {'IMAGES'}; form.per_call = {'RADIUS', 'HEIGHT', 'WIDTH', 'PLANES', 'BASIS', 'MU'};
          form.split = 'images'; form.unit = 'images'; form.block = 256;
        case 'squash_interp'
          form.data = {'X'}; form.split = 'elements'; form.unit = 'elements'; form.block = 65536;
        otherwise
          error('nanomex:nanomex_shard:module', ['nanomex_shard: argument 1 (MODULE) must name ' ...
                'logistic_objective, perceptron_objective, projection_tree_eval, patch_project ' ...
                'or squash_interp']);
      end
    end

    function opts = options(args, form)
      opts = struct('block', form.block, 'workers', [], 'engine', 'auto');
      if mod(numel(args), 2) ~= 0
        error('nanomex:nanomex_shard:option', 'nanomex_shard: options come in NAME, VALUE pairs');
      end
      for k = 1:2:numel(args)
        name = args{k};
        v = args{k + 1};
        if ~ischar(name)
          name = '?';
        end
        switch lower(name)
          case {'block', 'workers'}
            if ~(isnumeric(v) && isreal(v) && isscalar(v) && v >= 1 && v == fix(v) && isfinite(v))
              error('nanomex:nanomex_shard:option', ...
                    'nanomex_shard: option ''%s'' must be a positive whole number', lower(name));
            end
            opts.(lower(name)) = double(v);
          case 'engine'
            if ~(ischar(v) && any(strcmp(v, {'auto', 'parcellfun', 'parfor', 'serial'})))
              error('nanomex:nanomex_shard:option', ...
                    'nanomex_shard: option ''engine'' must be ''auto'', ''parcellfun'', ''parfor'' or ''serial''');
            end
            opts.engine = v;
          otherwise
            error('nanomex:nanomex_shard:option', ...
                  'nanomex_shard: unknown option ''%s'' (block, workers, engine)', name);
        end
      end
    end

    function [count, shape, probe] = check_data(form, data)
      for k = 1:numel(data)
        a = data{k};
        if ~(isa(a, 'double') && isreal(a) && ~issparse(a))
          error('nanomex:nanomex_shard:argClass', ...
                'nanomex_shard: argument %d (%s) must be a real full double array, got %s', ...
                k + 1, form.data{k}, nanomex_shard.describe(a));
        end
      end
      x = data{1};
      shape = size(x);
      switch form.split
        case 'columns'
          if ndims(x) > 2
            error('nanomex:nanomex_shard:argShape', ...
                  'nanomex_shard: argument 2 (%s) must be a matrix, one sample per column, got %d dimensions', ...
                  form.data{1}, ndims(x));
          end
          count = size(x, 2);
          probe = {zeros(size(x, 1), 0)};
          if numel(data) > 1
            probe = [probe, {zeros(1, 0), zeros(1, 0)}];
          end
        case 'images'
          if ndims(x) > 4
            error('nanomex:nanomex_shard:argShape', ...
                  'nanomex_shard: argument 2 (IMAGES) must be Hp x Wp x C x N, got %d dimensions', ndims(x));
          end
          count = size(x, 4);
          if count > 0
            probe = {x(:, :, :, 1)};
          else
            probe = {zeros(size(x, 1), size(x, 2), size(x, 3))};
          end
        case 'elements'
          count = numel(x);
          probe = {zeros(0, 1)};
      end
      for k = 2:numel(data)
        if numel(data{k}) < count
          error('nanomex:nanomex_shard:argSize', ...
                'nanomex_shard: argument %d (%s) has %d elements; it needs at least %d (one per sample)', ...
                k + 1, form.data{k}, numel(data{k}), count);
        end
      end
    end

    function text = describe(a)
      if issparse(a)
        text = ['sparse ' class(a)];
      elseif isnumeric(a) && ~isreal(a)
        text = ['complex ' class(a)];
      else
        text = class(a);
      end
    end

    function [engine, workers] = choose_engine(opts, nb)
      % The engine and the workers in use: one worker, or none to use,
      % runs serially.
      engine = opts.engine;
      octave = exist('OCTAVE_VERSION', 'builtin') > 0;
      if strcmp(engine, 'auto')
        engine = 'serial';
        if octave && nanomex_shard_engine('available')
          engine = 'parcellfun';
        elseif ~octave && exist('gcp', 'file') && ~isempty(gcp('nocreate'))
          engine = 'parfor';
        end
      elseif strcmp(engine, 'parcellfun') && ~nanomex_shard_engine('available')
        error('nanomex:nanomex_shard:noEngine', ...
              'nanomex_shard: engine ''parcellfun'' needs octave-parallel (pkg load parallel failed)');
      elseif strcmp(engine, 'parfor') && ~(exist('gcp') && ~isempty(gcp('nocreate')))
        error('nanomex:nanomex_shard:noEngine', ...
              'nanomex_shard: engine ''parfor'' needs an open parallel pool (parpool)');
      end
      workers = opts.workers;
      switch engine
        case 'parcellfun'
          if isempty(workers), workers = nproc('current'); end
          workers = min(workers, nb);
          if workers > 1
            workers = nanomex_shard_engine('workers', workers);
          end
        case 'parfor'
          pool = gcp('nocreate');
          if isempty(workers), workers = pool.NumWorkers; end
          workers = min([workers, pool.NumWorkers, nb]);
        otherwise
          workers = 1;
      end
      if workers <= 1
        engine = 'serial';
        workers = 1;
      end
    end
  end
end
