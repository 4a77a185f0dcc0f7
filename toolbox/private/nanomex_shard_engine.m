function varargout = nanomex_shard_engine(op, varargin)
%NANOMEX_SHARD_ENGINE  The workers of octave-parallel, for NANOMEX_SHARD.
%   OK = NANOMEX_SHARD_ENGINE('available') loads octave-parallel (pkg load
%   parallel) and tells whether its workers can be used.
%   N = NANOMEX_SHARD_ENGINE('workers', P) starts workers up to P (the
%   engine cuts P to the processor cores) and returns how many there are
%   to use.
%   REPLIES = NANOMEX_SHARD_ENGINE('round', P, JOBS) runs the jobs (a cell
%   of job structs for NANOMEX_SHARD_WORKER) on the first P workers and
%   returns their replies in the order of JOBS. With as many jobs as
%   workers every worker gets exactly one job, since all are free when the
%   round starts. An engine failure (a worker that died, or a reply that
%   could not be read) stops every worker, so that nothing of the round is
%   left running or resident, and raises nanomex:nanomex_sharded:workerLost.
%   TOKEN = NANOMEX_SHARD_ENGINE('token') names a new data set: the process,
%   a count and the time, so that no two data sets of one machine share a
%   name (the caller's random numbers are not drawn).
%   NANOMEX_SHARD_ENGINE('register', TOKEN) and ('unregister', TOKEN) count
%   the data sets resident in the workers; when the last is unregistered
%   the workers are stopped.
%   NANOMEX_SHARD_ENGINE('stop') stops every worker.
%
%   The engine's parcellfun sets up every worker afresh on each call: its
%   job function, and the caller's folder and load path, which costs each
%   worker about 30 ms (Octave rescans every folder on the path). Here the
%   workers are set up once, with NANOMEX_SHARD_WORKER as their job, and
%   again only when the caller's folder or path has changed, after the
%   workers were stopped, or when a round found a reply that was not its
%   own (a parcellfun call in between set the workers up for another
%   function); a round is then the engine's send and receive of each job
%   alone (about 0.5 ms for 8 empty jobs here).
persistent setup live count
if isempty(setup)
  setup = struct('workers', 0, 'pwd', '', 'path', '');
  live = {};
  count = 0;
end
switch op
  case 'available'
    ok = false;
    try
      pkg('load', 'parallel');
      ok = exist('__parcellfun_set_nproc_used__') > 0 && exist('parcellfun_set_nproc') > 0;
    catch
      ok = false;
    end
    varargout{1} = ok;
  case 'workers'
    varargout{1} = feval('__parcellfun_set_nproc_used__', varargin{1});
  case 'round'
    [P, jobs] = deal(varargin{:});
    try
      P = feval('__parcellfun_set_nproc_used__', P);
      if setup.workers < P || ~strcmp(setup.pwd, pwd()) || ~strcmp(setup.path, path())
        setup.workers = 0;
        feval('__parcellfun_initialize_job__', @nanomex_shard_worker, pwd(), path(), 1);
        setup = struct('workers', P, 'pwd', pwd(), 'path', path());
      end
      n = numel(jobs);
      replies = cell(1, n);
      sent = 0;
      got = 0;
      while got < n
        while sent < n && feval('__parcellfun_send_next_args__', sent + 1, jobs(sent + 1))
          sent = sent + 1;
        end
        [idx, res] = feval('__parcellfun_get_next_result__');
        if ~isempty(res)   % a worker set up for another function may give none
          replies{idx} = res{1};
        end
        got = got + 1;
      end
    catch e
      stop_workers();
      setup.workers = 0;
      error('nanomex:nanomex_sharded:workerLost', ...
            ['nanomex_sharded: a worker of octave-parallel failed during the call (%s); ' ...
             'every worker was stopped and nothing was returned; the next call starts ' ...
             'them again and makes the data resident again'], e.message);
    end
    foreign = false;
    for k = 1:n
      r = replies{k};
      foreign = foreign || ~nanomex_shard_reply(r, jobs{k});
    end
    if foreign
      setup.workers = 0;   % set up again by the next round
    end
    varargout{1} = replies;
  case 'token'
    count = count + 1;
    varargout{1} = sprintf('k%d_%d_%d', getpid(), count, round(mod(now() * 864e5, 1e9)));
  case 'register'
    live{end + 1} = varargin{1};
  case 'unregister'
    live(strcmp(live, varargin{1})) = [];
    if isempty(live)
      stop_workers();
      setup.workers = 0;
    end
  case 'stop'
    stop_workers();
    setup.workers = 0;
  otherwise
    error('nanomex:internal', 'nanomex_shard_engine: unknown operation %s', op);
end
end

function stop_workers()
try
  parcellfun_set_nproc(0);
catch
end
end
